// SPDX-License-Identifier: GPL-3.0-or-later
// Times reading a page's head layout on 4 MiB heads a hostile or careless page may hold (flat
// META lines, deep nesting of div, svg and i, directly in the head and inside a template)
// against a plain read of the same bytes in 256 KiB pieces. Each case runs in a child process,
// which prints how much its peak memory grew over the page it was handed.
//
//   bench_head_layout [runs]   5 runs unless given

#include "markup/HeadLayout.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tovrell;

namespace {

constexpr qint64 HeadSize = 4 * 1024 * 1024;

struct Case
{
    const char *name;
    QByteArray page;
};

// `open` repeated to fill 4 MiB (less what `before` and `after` take), then the head's end.
QByteArray filled(const QByteArray &before, const QByteArray &open, const QByteArray &after)
{
    const qsizetype count = (HeadSize - before.size() - after.size()) / open.size();
    return before + open.repeated(count) + after + "<body>";
}

ReadAt readerOfPage(const QByteArray &page)
{
    return [&page](qint64 offset, char *buffer, qint64 capacity) -> qint64 {
        const qint64 size = qBound<qint64>(0, capacity, page.size() - offset);
        std::memcpy(buffer, page.constData() + offset, size_t(size));
        return size;
    };
}

double plainRead(const QByteArray &page)
{
    const ReadAt read = readerOfPage(page);
    PieceBuffer buffer(DefaultPieceSize);
    QElapsedTimer timer;
    timer.start();
    quint64 sum = 0;
    for (qint64 offset = 0, got; (got = read(offset, buffer.get(), DefaultPieceSize)) > 0;
         offset += got)
        sum += uchar(buffer.get()[got - 1]);
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    return sum == 1 ? -elapsed : elapsed; // keeps the sum from being optimised away
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// In a child: the best time of `runs` readings and how far the peak memory grew.
void measure(const Case &benchCase, int runs)
{
    const long before = peakKilobytes();
    double best = 1e300;
    double plain = 1e300;
    HeadLayout layout;
    for (int run = 0; run < runs; ++run) {
        // One reading at a time: the last one's parts are let go before the next is read.
        layout = HeadLayout();
        QElapsedTimer timer;
        timer.start();
        layout = readHeadLayout(readerOfPage(benchCase.page));
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
        plain = std::min(plain, plainRead(benchCase.page));
    }
    const char *outcome =
        layout.outcome == HeadLayout::Outcome::Complete ? "complete" : "too large";
    std::printf(
        "%-28s %8.2f ms  plain read %6.2f ms  peak +%6ld KiB  %7lld parts, %s, cut at %lld\n",
        benchCase.name, best, plain, peakKilobytes() - before,
        static_cast<long long>(layout.items.size()), outcome, static_cast<long long>(layout.cut));
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const Case cases[] = {
        {"flat META lines", filled("<!DOCTYPE html><html><head>\n",
                                   "<meta name=\"x\" content=\"yyyyyyyy\">\n", "</head>")},
        {"nested div in head", filled("<head>", "<div>", "")},
        {"nested svg g in head", filled("<head><svg>", "<g>", "")},
        {"nested i in head", filled("<head>", "<i>", "")},
        {"nested div in template", filled("<head><template>", "<div>", "</template>")},
        {"nested svg g in template", filled("<head><template><svg>", "<g>", "</template>")},
        {"nested i in template", filled("<head><template>", "<i>", "</template>")},
    };
    std::printf("readHeadLayout on 4 MiB heads, best of %d runs\n", runs);
    for (const Case &benchCase : cases) {
        std::fflush(stdout);
        const pid_t child = fork();
        if (child == 0) {
            measure(benchCase, runs);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
    }
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Times reading a page's head layout on 4 MiB heads a hostile or careless page may hold (flat
// META lines, deep nesting of div, svg and i, directly in the head and inside a template, an
// end-tag flood in a template, a tag with hundreds of thousands of attributes, a quarter of a
// million META or base tags) against a plain read of the same bytes in 256 KiB pieces, and
// finding where the head ends alone on 64 MiB pages with no body tag. Each case runs in a child
// process, which prints how much its peak memory grew over the page it was handed.
//
//   bench_head_layout [runs [case]]   5 runs unless given; every case unless one is named

#include "markup/HeadLayout.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tovrell;

namespace {

constexpr qint64 HeadSize = 4 * 1024 * 1024;
constexpr qint64 LargePageSize = 64 * 1024 * 1024;

enum class Reading
{
    Layout,  // readHeadLayout: the parts and the cut
    CutOnly, // findHeadEnd: the cut alone, on a page of any size
};

struct Case
{
    const char *name;
    Reading reading;
    std::function<QByteArray()> make; // made in the child, so that no case pays for another's
};

// `repeat` repeated to fill `size` bytes (less what `before` and `after` take), then `end`.
QByteArray filled(const QByteArray &before, const QByteArray &repeat, const QByteArray &after,
                  qint64 size = HeadSize, const QByteArray &end = "<body>")
{
    const qsizetype count = (size - before.size() - after.size()) / repeat.size();
    return before + repeat.repeated(count) + after + end;
}

// One tag of `count` distinct attributes (` a0`, ` a1`, ... each followed by `value`).
QByteArray manyAttributes(const QByteArray &before, qsizetype count, const QByteArray &value,
                          const QByteArray &after)
{
    QByteArray page = before;
    page.reserve(before.size() + count * (9 + value.size()) + after.size());
    for (qsizetype i = 0; i < count; ++i)
        page += " a" + QByteArray::number(i) + value;
    return page + after;
}

// `count` tags made by `tag`, padded so that together they fill about 4 MiB.
QByteArray manyTags(const QByteArray &before, qsizetype count,
                    const std::function<QByteArray(qsizetype, qsizetype)> &tag)
{
    const qsizetype padding = (HeadSize - before.size()) / count;
    QByteArray page = before;
    page.reserve(HeadSize + 64);
    for (qsizetype i = 0; i < count; ++i)
        page += tag(i, padding);
    return page + "<body>";
}

// `start` and the tag's number as an unquoted value, padded with 'x' to `size` bytes:
// `<meta n=17xxxx>`.
QByteArray paddedTag(const QByteArray &start, qsizetype i, qsizetype size)
{
    const QByteArray tag = start + QByteArray::number(i);
    return tag + QByteArray(qMax<qsizetype>(0, size - tag.size() - 1), 'x') + '>';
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

// The processor time this process has spent, ms: less bent by other work on the machine than the
// time on the clock.
double processorMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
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
    const QByteArray page = benchCase.make();
    const long before = peakKilobytes();
    double best = 1e300;
    double bestProcessor = 1e300;
    double plain = 1e300;
    HeadLayout layout;
    for (int run = 0; run < runs; ++run) {
        // One reading at a time: the last one's parts are let go before the next is read.
        layout = HeadLayout();
        QElapsedTimer timer;
        timer.start();
        const double processorBefore = processorMs();
        if (benchCase.reading == Reading::Layout)
            layout = readHeadLayout(readerOfPage(page));
        else
            layout.cut = findHeadEnd(readerOfPage(page)).value_or(-1);
        bestProcessor = std::min(bestProcessor, processorMs() - processorBefore);
        best = std::min(best, double(timer.nsecsElapsed()) / 1e6);
        plain = std::min(plain, plainRead(page));
    }
    const char *outcome = benchCase.reading == Reading::CutOnly             ? "cut only"
                          : layout.outcome == HeadLayout::Outcome::Complete ? "complete"
                                                                            : "too large";
    std::printf("%-34s %5.1f MiB %9.2f ms (processor %9.2f ms)  plain read %6.2f ms  peak "
                "+%7ld KiB  %7lld parts, %s, cut at %lld\n",
                benchCase.name, double(page.size()) / (1024 * 1024), best, bestProcessor, plain,
                peakKilobytes() - before, static_cast<long long>(layout.items.size()), outcome,
                static_cast<long long>(layout.cut));
}

} // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::atoi(argv[1]) : 5;
    const char *only = argc > 2 ? argv[2] : nullptr;
    const Case cases[] = {
        {"flat META lines", Reading::Layout,
         [] {
             return filled("<!DOCTYPE html><html><head>\n",
                           "<meta name=\"x\" content=\"yyyyyyyy\">\n", "</head>");
         }},
        {"nested div in head", Reading::Layout, [] { return filled("<head>", "<div>", ""); }},
        {"nested svg g in head", Reading::Layout, [] { return filled("<head><svg>", "<g>", ""); }},
        {"nested i in head", Reading::Layout, [] { return filled("<head>", "<i>", ""); }},
        {"nested div in template", Reading::Layout,
         [] { return filled("<head><template>", "<div>", "</template>"); }},
        {"nested svg g in template", Reading::Layout,
         [] { return filled("<head><template><svg>", "<g>", "</template>"); }},
        {"nested i in template", Reading::Layout,
         [] { return filled("<head><template>", "<i>", "</template>"); }},
        {"end-tag flood in 255 spans", Reading::Layout,
         [] {
             return filled("<head><template>" + QByteArray("<span>").repeated(255), "</x>",
                           "</template>");
         }},
        {"420,000 attributes on one META", Reading::Layout,
         [] { return manyAttributes("<head><meta", 420000, "=1", "><body>"); }},
        {"500,000 attributes on the html tag", Reading::Layout,
         [] { return manyAttributes("<html", 500000, "", "><head><body>"); }},
        {"250,000 META", Reading::Layout,
         [] {
             return manyTags("<head>", 250000, [](qsizetype i, qsizetype size) {
                 return paddedTag("<meta n=", i, size);
             });
         }},
        {"250,000 base", Reading::Layout,
         [] {
             return manyTags("<head>", 250000, [](qsizetype i, qsizetype size) {
                 return paddedTag("<base h=", i, size);
             });
         }},
        {"64 MiB of META lines, no body", Reading::CutOnly,
         [] {
             return filled("<html><head>\n", "<meta name=\"x\" content=\"yyyyyyyy\">\n", "",
                           LargePageSize, "");
         }},
        {"64 MiB end-tag flood, no body", Reading::CutOnly,
         [] {
             return filled("<head><template>" + QByteArray("<span>").repeated(255), "</x>", "",
                           LargePageSize, "");
         }},
    };
    std::printf("best of %d runs\n", runs);
    for (const Case &benchCase : cases) {
        if (only && std::strcmp(only, benchCase.name) != 0)
            continue;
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

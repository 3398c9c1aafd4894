// SPDX-License-Identifier: GPL-3.0-or-later
// Times applying a head to large existing pages against a safe streamed copy of the same page
// (256 KiB pieces to a new file in the same folder, fdatasync, rename over an older copy): the
// floor for any safe write of that many bytes. Every measured operation runs in a child
// process of its own, which resets its peak memory (VmHWM) just before the operation, so the
// peak above that point is the operation's own.
//
//   bench_apply [folder]     the pages are written to `folder`, else to a temporary folder

#include "Version.h"
#include "answers/AnswerFiles.h"
#include "head/ApplyHead.h"
#include "head/HeadComposer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace tovrell;

namespace {

struct Measure
{
    double seconds = 0;
    qint64 peakKiB = 0;
};

qint64 statusField(const QByteArray &field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

// Sets the peak resident size back to the present one, so a later peak is the work's alone.
void resetPeak()
{
    QFile clearRefs("/proc/self/clear_refs");
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        qFatal("cannot reset the peak memory");
}

QByteArray headText()
{
    return "<HTML>\r\n<HEAD>\r\n<META NAME=\"Generator\" CONTENT=\"" + QByteArray(tovrell::ProductTitle) + "\">\r\n"
           "<META NAME=\"Robots\" CONTENT=\"index, follow\">\r\n"
           "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=windows-1251\">\r\n"
           "<TITLE>Benchmark</TITLE>\r\n</HEAD>\r\n";
}

// A page of about `size` bytes: an old head, then body lines of ordinary length.
void writePage(const QString &path, qint64 size, const QByteArray &lineBreak)
{
    QFile page(path);
    if (!page.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    page.write("<!DOCTYPE html>" + lineBreak + "<html><head><title>Old</title></head>" + lineBreak +
               "<body>" + lineBreak);
    QByteArray chunk;
    for (int line = 0; chunk.size() < (1 << 20); ++line)
        chunk += "<p>Line " + QByteArray::number(line) +
                 " of the page: some text \xcf\xf0\xe8\xe2\xe5\xf2 and more.</p>" + lineBreak;
    while (page.size() + chunk.size() <= size)
        page.write(chunk);
    page.write(chunk.left(size - page.size() - 16));
    page.write("</body></html>" + lineBreak);
    page.close();
    ::sync();
}

// The floor: a safe streamed copy, written beside the page and renamed over an older copy.
bool safeCopy(const QString &from, const QString &to)
{
    const QByteArray temporary = QFile::encodeName(to + ".new");
    const int source = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_CLOEXEC);
    const int copy = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (source < 0 || copy < 0)
        return false;
    std::vector<char> piece(256 * 1024);
    bool copied = true;
    for (;;) {
        const ssize_t got = ::read(source, piece.data(), piece.size());
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        if (::write(copy, piece.data(), size_t(got)) != got) {
            copied = false;
            break;
        }
    }
    copied = copied && ::fdatasync(copy) == 0;
    copied = ::close(copy) == 0 && copied;
    ::close(source);
    return copied && ::rename(temporary.constData(), QFile::encodeName(to).constData()) == 0;
}

// The child's side: one operation, then its time and its peak memory above the level just
// before it, on standard output.
int runChild(const QString &operation, const QString &path)
{
    resetPeak();
    const qint64 before = statusField("VmHWM:");
    QElapsedTimer timer;
    timer.start();
    if (operation == "apply") {
        if (!applyHead(path, TargetKind::Existing, headText()).succeeded())
            return 1;
    } else if (operation == "copy") {
        if (!safeCopy(path, path + ".copy"))
            return 1;
    } else {
        return 2;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%.6f %lld\n", seconds, statusField("VmHWM:") - before);
    return 0;
}

Measure runInChild(const QString &operation, const QString &path)
{
    ::sync(); // every run starts with no dirty pages left by the one before
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--child", operation, path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        qFatal("the %s run failed", qPrintable(operation));
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    return {fields.value(0).toDouble(), fields.value(1).toLongLong()};
}

Measure median(QList<Measure> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const Measure &a, const Measure &b) { return a.seconds < b.seconds; });
    Measure result = runs[runs.size() / 2];
    for (const Measure &run : runs)
        result.peakKiB = std::max(result.peakKiB, run.peakKiB);
    return result;
}

// The copy and Apply run by turns on the same freshly written page (Apply changes an LF
// page's breaks), so a disk shared with other work slows both alike. The median time of
// each, with the largest peak among its runs.
std::pair<Measure, Measure> measure(const QString &path, qint64 size, const QByteArray &lineBreak)
{
    // Small pages are measured more often: their times are short and vary more.
    const int repeats = size > (qint64(256) << 20) ? 3 : 7;
    QList<Measure> copies;
    QList<Measure> applies;
    for (int run = 0; run < repeats; ++run) {
        writePage(path, size, lineBreak);
        copies.append(runInChild("copy", path));
        applies.append(runInChild("apply", path));
    }
    return {median(copies), median(applies)};
}

void benchCompose(const QString &folder)
{
    const AnswerFiles answers(folder);
    answers.writeLines(AnswerFileName::Title, {"Cats"});
    answers.writeText(AnswerFileName::Description, "All about cats\r\nand kittens");
    answers.writeText(AnswerFileName::Keywords, "cats, kittens");
    answers.writeLines(AnswerFileName::Robots, {"index", "follow"});
    answers.writeLines(AnswerFileName::AuthorReplyTo, {"Ann", "ann@example.org"});
    answers.writeLines(AnswerFileName::Refresh, {"30"});
    answers.writeLines(AnswerFileName::Pragma, {"no-cache"});

    const int rounds = 2000;
    HeadBlock block;
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round)
        block = composeHead(answers);
    std::printf("composeHead: %.1f us per head of %d lines (mean of %d)\n",
                timer.nsecsElapsed() / 1e3 / rounds, int(block.size()), rounds);
    answers.deleteAll();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "--child")
        return runChild(args[2], args[3]);

    QTemporaryDir temporary;
    const QString folder = args.size() > 1 ? args[1] : temporary.path();
    QDir().mkpath(folder);
    const QString page = QDir(folder).filePath("bench-page.htm");

    std::printf("Folder: %s; each time is the median of 7 runs (3 for 1 GB), each run a child "
                "process.\n",
                qPrintable(folder));
    std::printf("Safe copy: 256 KiB pieces to a new file, fdatasync, rename over a copy.\n");
    std::printf("Peak: the most memory a run took above its level just before it.\n\n");
    std::printf("%-12s %11s %10s %7s %10s\n", "page", "safe copy s", "apply s", "ratio",
                "apply peak");

    struct Case
    {
        const char *name;
        qint64 size;
        QByteArray lineBreak;
    };
    const QList<Case> cases = {
        {"1 MB LF", 1 << 20, "\n"},         {"1 MB CRLF", 1 << 20, "\r\n"},
        {"100 MB LF", 100 << 20, "\n"},     {"100 MB CRLF", 100 << 20, "\r\n"},
        {"1 GB LF", qint64(1) << 30, "\n"}, {"1 GB CRLF", qint64(1) << 30, "\r\n"},
    };
    for (const Case &c : cases) {
        const auto [copy, apply] = measure(page, c.size, c.lineBreak);
        std::printf("%-12s %11.4f %10.4f %7.2f %6.2f MiB\n", c.name, copy.seconds, apply.seconds,
                    apply.seconds / copy.seconds, apply.peakKiB / 1024.0);
        std::fflush(stdout);
    }
    QFile::remove(page);
    QFile::remove(page + ".copy");

    benchCompose(folder);
    return 0;
}

// Times applying a head to large existing pages against a plain copy of the same file, and
// measures the peak memory of each. Every measured operation runs in a child process of its
// own, so each peak (VmHWM) belongs to that operation alone.
//
//   bench_apply [folder]     the pages are written to `folder`, else to a temporary folder

#include "AnswerFiles.h"
#include "HeadComposer.h"
#include "TargetFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

using namespace tovrell;

namespace {

const int Repeats = 5;

struct Measure
{
    double seconds = 0;
    qint64 peakKiB = 0;
};

qint64 peakResidentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

QByteArray headText()
{
    return "<HTML>\r\n<HEAD>\r\n<META NAME=\"Generator\" CONTENT=\"Tovrell 1.0\">\r\n"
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

// The plain copy the merge is measured against: read whole, write whole, optionally synced.
// Its buffer is released inside the timing, as applyHead releases its own.
bool copyFile(const QString &from, const QString &to, bool sync)
{
    QFile source(from);
    QFile copy(to);
    if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = source.readAll();
    return copy.write(bytes) == bytes.size() && copy.flush() &&
           (!sync || ::fsync(copy.handle()) == 0);
}

// The child's side: one operation, then its time and peak memory on standard output.
int runChild(const QString &operation, const QString &path)
{
    QElapsedTimer timer;
    timer.start();
    if (operation == "apply") {
        applyHead(path, TargetKind::Existing, headText());
    } else if (operation == "copy" || operation == "copy-sync") {
        if (!copyFile(path, path + ".copy", operation == "copy-sync"))
            return 1;
    } else if (operation != "idle") {
        return 2;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%.6f %lld\n", seconds, peakResidentKiB());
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

// The median time of several runs, with the largest peak among them.
Measure measure(const QString &operation, const QString &path, qint64 size,
                const QByteArray &lineBreak)
{
    QList<Measure> runs;
    for (int run = 0; run < Repeats; ++run) {
        if (operation == "apply" || run == 0)
            writePage(path, size, lineBreak);
        runs.append(runInChild(operation, path));
    }
    std::sort(runs.begin(), runs.end(),
              [](const Measure &a, const Measure &b) { return a.seconds < b.seconds; });
    Measure result = runs[Repeats / 2];
    for (const Measure &run : runs)
        result.peakKiB = std::max(result.peakKiB, run.peakKiB);
    return result;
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
        composeHead(answers, block);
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

    const Measure idle = runInChild("idle", page);
    std::printf("Folder: %s; each figure is the median of %d runs, each run a child process.\n",
                qPrintable(folder), Repeats);
    std::printf("Peak memory is VmHWM less an idle child's %lld KiB.\n\n", idle.peakKiB);
    std::printf("%-12s %9s %9s %9s %8s %8s %11s %9s\n", "page", "copy s", "copy+sync", "apply s",
                "/copy", "/c+sync", "apply peak", "peak/size");

    struct Case
    {
        const char *name;
        qint64 size;
        QByteArray lineBreak;
    };
    const QList<Case> cases = {{"1 MB LF", 1 << 20, "\n"},
                               {"1 MB CRLF", 1 << 20, "\r\n"},
                               {"100 MB LF", 100 << 20, "\n"},
                               {"100 MB CRLF", 100 << 20, "\r\n"}};
    for (const Case &c : cases) {
        const Measure copy = measure("copy", page, c.size, c.lineBreak);
        const Measure copySync = measure("copy-sync", page, c.size, c.lineBreak);
        const Measure apply = measure("apply", page, c.size, c.lineBreak);
        const double peakMiB = (apply.peakKiB - idle.peakKiB) / 1024.0;
        std::printf("%-12s %9.4f %9.4f %9.4f %8.2f %8.2f %8.1f MB %9.2f\n", c.name, copy.seconds,
                    copySync.seconds, apply.seconds, apply.seconds / copy.seconds,
                    apply.seconds / copySync.seconds, peakMiB, peakMiB * (1 << 20) / c.size);
        std::fflush(stdout);
    }
    QFile::remove(page);
    QFile::remove(page + ".copy");

    benchCompose(folder);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Times applying a head to existing pages of 1 KB to 1 GB, over the page's identity as Apply
// writes it (compared before the write, and again before the new page takes the old one's place),
// against a safe streamed copy of the same page (256 KiB pieces to a new file in the same folder,
// fdatasync, rename over an older copy, fsync of the folder): the floor for any safe write of that
// many bytes. Every measured operation runs in a child process of its own, which first applies a
// head to a small page of its own, so that loading and first use of the libraries is the
// program's start and not the call measured, then resets its peak memory (VmHWM), so the peak
// above that point is the operation's own. Copy and Apply take turns on the same freshly written
// page. Apply with undo is Apply given an Undo session, which keeps a copy of the page as it was
// in a private folder beside the page (on the same disk, so the figures compare); the session is
// opened before and released after the time measured, as the window opens it once and releases
// it at Finish.
//
//   bench_apply [folder [runs [in-place|rename [sizes...]]]]
//                                 the pages are written to `folder`, else to a temporary
//                                 folder; 7 runs of each unless given; "in-place" gives each
//                                 page a second hard link, so Apply writes it in place, with
//                                 a backup; sizes ("1MB", "1GB"...) measure those pages alone

#include "Version.h"
#include "answers/AnswerFiles.h"
#include "head/HeadComposer.h"
#include "page/ApplyHead.h"
#include "SafeCopy.h"
#include "safewrite/PageIdentity.h"
#include "safewrite/UndoSession.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <optional>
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
    return "<HTML>\r\n<HEAD>\r\n<META NAME=\"Generator\" CONTENT=\"" +
           QByteArray(tovrell::ProductTitle) +
           "\">\r\n"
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

// The child's side: one operation, then its time and its peak memory above the level just
// before it, on standard output.
int runChild(const QString &operation, const QString &path)
{
    const QString warmUp = path + ".warm-up";
    writePage(warmUp, 4096, "\n");
    if (!writeHeadInto(describePage(warmUp, PageKind::Existing, PageExtent::Whole), headText())
             .succeeded() ||
        !safeCopy(warmUp, warmUp + ".copy"))
        return 1;
    QFile::remove(warmUp);
    QFile::remove(warmUp + ".copy");
    UndoSession undo(path + ".undo");
    if (operation == "undo" && !undo.open())
        return 1;
    // The page's head as Done reads it, before Apply writes it.
    const PageDescription page = describePage(path, PageKind::Existing, PageExtent::Head);
    resetPeak();
    const qint64 before = statusField("VmHWM:");
    QElapsedTimer timer;
    timer.start();
    if (operation == "apply") {
        if (!writeHeadInto(page, headText()).succeeded())
            return 1;
    } else if (operation == "undo") {
        if (!writeHeadInto(page, headText(), &undo).succeeded())
            return 1;
    } else if (operation == "copy") {
        if (!safeCopy(path, path + ".copy"))
            return 1;
    } else {
        return 2;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%.6f %lld\n", seconds, statusField("VmHWM:") - before);
    undo.release();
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

// The median of the runs, their spread, and the largest peak among them.
struct Summary
{
    double median = 0;
    double lowest = 0;
    double highest = 0;
    qint64 peakKiB = 0;
};

Summary summarise(QList<Measure> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const Measure &a, const Measure &b) { return a.seconds < b.seconds; });
    Summary summary{runs[runs.size() / 2].seconds, runs.first().seconds, runs.last().seconds, 0};
    for (const Measure &run : runs)
        summary.peakKiB = std::max(summary.peakKiB, run.peakKiB);
    return summary;
}

// The copy, Apply and Apply with undo run by turns, each on the page freshly written (Apply
// changes an LF page's breaks), so a disk shared with other work slows them alike. The median
// time of each, with the largest peak among its runs.
// Runs and their ratios: each Apply, and each Apply with undo, against the copy just before it.
struct Result
{
    Summary copy;
    Summary apply;
    Summary undo;
    Summary ratio;
    Summary undoRatio;
};

Result measure(const QString &path, qint64 size, const QByteArray &lineBreak, int repeats,
               bool inPlace)
{
    QList<Measure> copies, applies, undos, ratios, undoRatios;
    const QByteArray link = QFile::encodeName(path + ".link");
    const auto freshPage = [&] {
        ::unlink(link.constData());
        writePage(path, size, lineBreak);
        if (inPlace && ::link(QFile::encodeName(path).constData(), link.constData()) != 0)
            qFatal("cannot link %s", qPrintable(path));
    };
    for (int run = 0; run < repeats; ++run) {
        freshPage();
        copies.append(runInChild("copy", path));
        applies.append(runInChild("apply", path));
        freshPage();
        undos.append(runInChild("undo", path));
        ratios.append({applies.last().seconds / copies.last().seconds, 0});
        undoRatios.append({undos.last().seconds / copies.last().seconds, 0});
    }
    return {summarise(copies), summarise(applies), summarise(undos), summarise(ratios),
            summarise(undoRatios)};
}

void benchCompose()
{
    Answers answers;
    answers.title = "Cats";
    answers.description = "All about cats\r\nand kittens";
    answers.keywords = "cats, kittens";
    answers.author = "Ann";
    answers.email = "ann@example.org";
    answers.refresh = "30";
    answers.cachingAllowed = false;

    const int rounds = 2000;
    HeadBlock block;
    QElapsedTimer timer;
    timer.start();
    for (int round = 0; round < rounds; ++round)
        block = composeHead(answers);
    std::printf("composeHead: %.1f us per head of %d lines (mean of %d)\n",
                timer.nsecsElapsed() / 1e3 / rounds, int(block.size()), rounds);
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

    const int repeats = args.size() > 2 ? args[2].toInt() : 7;
    const bool inPlace = args.size() > 3 && args[3] == "in-place";
    const QStringList sizes = args.mid(4);
    std::printf("Folder: %s; each figure is the median of %d runs [lowest-highest], each run a "
                "child process.\n",
                qPrintable(folder), repeats);
    if (inPlace)
        std::printf("Each page has a second hard link: Apply writes it in place, with a "
                    "backup.\n");
    std::printf("Safe copy: 256 KiB pieces to a new file, fdatasync, rename over a copy, fsync "
                "of the folder.\n");
    std::printf("Apply with undo: Apply keeping a copy of the page for Undo in a private folder "
                "beside it.\n");
    std::printf("Ratio: each Apply (with undo) against the copy of the same page just before "
                "it.\n");
    std::printf("Peak: the most memory a run took above its level just before it.\n\n");
    std::printf("%-12s %-26s %-26s %-26s %-18s %-18s %10s %10s\n", "page", "safe copy ms",
                "apply ms", "apply with undo ms", "ratio", "undo ratio", "apply peak", "undo peak");

    struct Case
    {
        const char *name;
        qint64 size;
        QByteArray lineBreak;
    };
    QList<Case> cases;
    for (const auto &[name, size] :
         QList<std::pair<QByteArray, qint64>>{{"1 KB", 1 << 10},
                                              {"100 KB", 100 << 10},
                                              {"1 MB", 1 << 20},
                                              {"10 MB", 10 << 20},
                                              {"100 MB", 100 << 20},
                                              {"1 GB", qint64(1) << 30}}) {
        if (!sizes.isEmpty() && !sizes.contains(QString::fromLatin1(name).remove(' ')))
            continue;
        cases.append({qstrdup(name + " LF"), size, "\n"});
        cases.append({qstrdup(name + " CRLF"), size, "\r\n"});
    }
    const auto range = [](const Summary &s, double scale, int precision) {
        return QStringLiteral("%1 [%2-%3]")
            .arg(s.median * scale, 0, 'f', precision)
            .arg(s.lowest * scale, 0, 'f', precision)
            .arg(s.highest * scale, 0, 'f', precision);
    };
    for (const Case &c : cases) {
        const Result result = measure(page, c.size, c.lineBreak, repeats, inPlace);
        std::printf("%-12s %-26s %-26s %-26s %-18s %-18s %6.2f MiB %6.2f MiB\n", c.name,
                    qPrintable(range(result.copy, 1000, 2)),
                    qPrintable(range(result.apply, 1000, 2)),
                    qPrintable(range(result.undo, 1000, 2)), qPrintable(range(result.ratio, 1, 2)),
                    qPrintable(range(result.undoRatio, 1, 2)), result.apply.peakKiB / 1024.0,
                    result.undo.peakKiB / 1024.0);
        std::fflush(stdout);
    }
    QFile::remove(page);
    QFile::remove(page + ".copy");
    QFile::remove(page + ".link");
    QDir(page + ".undo").removeRecursively();

    benchCompose();
    return 0;
}

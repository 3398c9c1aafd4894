// SPDX-License-Identifier: GPL-3.0-or-later
// The row's remaining pages taken at once, on two sites: 1,000 pages of about 30 KB made from the
// real fixture pages, and 20 pages of 50 MB. For each: the dry run (every page read and set
// against its draft) and Apply to all (every page written through the one door, with the copies
// Undo needs), beside the floor of as many safe streamed copies (fdatasync, rename, folder
// fsync), and Apply with no copies for Undo; the time letting the copies go takes, which Finish
// spends, not Apply; the peak memory of each run, which must not grow with the number of pages;
// and, on the 1,000 pages, the longest the window is held while its step runs the dry run and
// Apply. Every run is a child process of its own on freshly written pages. It prints figures and
// checks no goal itself.
//
//   bench_batch [folder [runs]]   the sites are written under `folder`, else a temporary folder

#include "SafeCopy.h"
#include "StandardErrorHandler.h"
#include "WindowBench.h"
#include "batch/AppliedPage.h"
#include "batch/PlannedPage.h"
#include "batch/RemainingPagesStep.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <unistd.h>

using namespace previewbench;
using namespace tovrell;

namespace {

struct Site
{
    const char *name;
    int pages;
    qint64 pageSize;
};

const Site Sites[] = {{"1000 x 30 KB", 1000, 30 * 1024},
                      {"100 x 30 KB", 100, 30 * 1024},
                      {"20 x 50 MB", 20, 50 * 1024 * 1024}};

Answers siteAnswers()
{
    Answers answers;
    answers.title = "Site";
    answers.author = "\xc8\xe2\xe0\xed"; // Иван, in the answers' Windows-1251
    answers.email = "ivan@example.org";
    answers.robots = RobotsChoice{};
    answers.cachingAllowed = true;
    return answers;
}

QStringList pagesIn(const QString &folder)
{
    QStringList pages;
    for (const QString &name : QDir(folder).entryList({"*.html"}, QDir::Files, QDir::Name))
        pages << QDir(folder).filePath(name);
    return pages;
}

// The site's pages, each a fixture page in turn, its body grown with paragraphs to the size.
void writeSite(const QString &folder, const Site &site)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QList<QByteArray> fixtures;
    for (const QString &path : pagesIn(QStringLiteral(PAGES_FOLDER))) {
        QFile fixture(path);
        if (fixture.open(QIODevice::ReadOnly))
            fixtures << fixture.readAll();
    }
    QByteArray paragraphs;
    for (int line = 0; paragraphs.size() < (1 << 20); ++line)
        paragraphs += "<p>Line " + QByteArray::number(line) + " of the page, with some text.</p>\n";
    for (int page = 0; page < site.pages; ++page) {
        QFile file(QStringLiteral("%1/page%2.html").arg(folder).arg(page, 5, 10, QChar('0')));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        file.write(fixtures[page % fixtures.size()]);
        while (file.size() < site.pageSize)
            file.write(paragraphs.left(site.pageSize - file.size()));
    }
    ::sync();
}

// A child's run: the seconds it took and its peak memory in KiB, printed.
int runChild(const QString &operation, const QString &folder)
{
    const QStringList pages = pagesIn(folder);
    // Apply follows the dry run the user has seen: its plan is made before the clock starts.
    std::vector<PlannedPage> planned;
    if (operation.startsWith(QLatin1String("apply")))
        for (const QString &page : pages)
            planned.push_back(planPage(page, siteAnswers()));
    QElapsedTimer timer;
    timer.start();
    double held = 0;
    double applySeconds = -1;
    double releaseSeconds = 0;
    if (operation == QLatin1String("copy")) {
        for (const QString &page : pages)
            if (!safeCopy(page, page + ".copy"))
                qFatal("cannot copy %s", qPrintable(page));
    } else if (operation == QLatin1String("dryrun")) {
        for (const QString &page : pages)
            if (planPage(page, siteAnswers()).status != PlannedPage::Status::Changes)
                qFatal("nothing to change in %s", qPrintable(page));
    } else if (operation.startsWith(QLatin1String("apply"))) {
        // "apply" keeps the copies Undo needs, as the window does; "applyalone" keeps none.
        UndoSession undo(folder + "/.undo");
        const bool keepCopies = operation == QLatin1String("apply");
        for (const PlannedPage &page : planned) {
            const AppliedPage applied =
                applyPlanned(page, siteAnswers(), keepCopies ? &undo : nullptr);
            if (applied.status != AppliedPage::Status::Written)
                qFatal("%s", qPrintable(applied.text()));
        }
        // The copies are let go at Finish, not while the user waits for Apply: timed apart.
        applySeconds = timer.nsecsElapsed() / 1e9;
        QElapsedTimer releasing;
        releasing.start();
        undo.release();
        releaseSeconds = releasing.nsecsElapsed() / 1e9;
    } else if (operation == QLatin1String("window")) {
        SilentDialogs dialogs;
        tovrell::gui::StandardErrorHandler errors(dialogs);
        QWidget window;
        window.resize(537, 242);
        auto *step = new tovrell::gui::RemainingPagesStep(&window, window.size(), dialogs, errors);
        window.show();
        auto *apply = control<QPushButton>(window, "RemainingApplyButton");
        auto *finish = control<QPushButton>(window, "RemainingFinishButton");
        BlockProbe probe;
        probe.start();
        step->start(pages, siteAnswers());
        step->show();
        runUntil([apply] { return apply->isVisible(); });
        apply->click();
        runUntil([finish] { return finish->isVisible(); });
        held = probe.stop();
        finish->click();
    }
    const double seconds = applySeconds >= 0 ? applySeconds : timer.nsecsElapsed() / 1e9;
    std::printf("%.6f %lld %.3f %.6f\n", seconds, peakResidentKiB(), held, releaseSeconds);
    return 0;
}

QList<double> child(const QString &operation, const QString &folder)
{
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QCoreApplication::applicationFilePath(), {"--child", operation, folder});
    if (!run.waitForFinished(-1) || run.exitCode() != 0)
        qFatal("the %s run failed", qPrintable(operation));
    QList<double> figures;
    for (const QByteArray &field : run.readAllStandardOutput().trimmed().split(' '))
        figures << field.toDouble();
    return figures;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--child"))
        return runChild(args[2], args[3]);

    QTemporaryDir temporary;
    const QString root = args.size() > 1 ? args[1] : temporary.path();
    const int runs = args.size() > 2 ? args[2].toInt() : 3;
    std::printf("Median of %d runs, each a child process on freshly written pages; peak memory is "
                "the child's VmHWM.\n",
                runs);
    std::printf("%-14s %9s %9s %9s %9s %9s %9s %9s %9s %9s %9s %9s %8s\n", "site", "copies s",
                "dry s", "apply s", "alone s", "dry/copy", "apl/copy", "aln/copy", "free s",
                "copy KiB", "dry KiB", "apply KiB", "hold ms");
    for (const Site &site : Sites) {
        const QString folder = QDir(root).filePath(QString::fromLatin1(site.name).remove(' '));
        QList<double> copies, dryRuns, applies, alone, releases, copyPeaks, dryPeaks, applyPeaks,
            holds;
        for (int run = 0; run < runs; ++run) {
            writeSite(folder, site);
            const QList<double> copy = child("copy", folder);
            for (const QString &page : pagesIn(folder))
                QFile::remove(page + ".copy");
            const QList<double> dryRun = child("dryrun", folder);
            const QList<double> apply = child("apply", folder);
            writeSite(folder, site);
            alone << child("applyalone", folder)[0];
            copies << copy[0];
            dryRuns << dryRun[0];
            applies << apply[0];
            releases << apply[3];
            copyPeaks << copy[1];
            dryPeaks << dryRun[1];
            applyPeaks << apply[1];
            if (site.pageSize < (1 << 20)) {
                writeSite(folder, site);
                holds << child("window", folder)[2];
            }
        }
        std::printf("%-14s %9.3f %9.3f %9.3f %9.3f %9.2f %9.2f %9.2f %9.3f %9.0f %9.0f %9.0f %8s\n",
                    site.name, median(copies), median(dryRuns), median(applies), median(alone),
                    median(dryRuns) / median(copies), median(applies) / median(copies),
                    median(alone) / median(copies), median(releases), median(copyPeaks),
                    median(dryPeaks), median(applyPeaks),
                    holds.isEmpty() ? "-" : qPrintable(QString::number(median(holds), 'f', 1)));
        QDir(folder).removeRecursively();
    }
    return 0;
}

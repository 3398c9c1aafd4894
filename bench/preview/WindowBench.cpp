// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowBench.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

namespace previewbench {

// Reads the peak resident set size (VmHWM) from /proc/self/status, in the kB unit that file uses.
// It returns -1 when the file cannot be opened or has no VmHWM line.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong();
    }
    return -1;
}

void click(QWidget &form, const char *name)
{
    QTest::mouseClick(control<QAbstractButton>(form, name), Qt::LeftButton);
}

// Nanoseconds are divided into fractional milliseconds, so 2,500,000 ns gives 2.5.
double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// Spins a nested event loop so that paints, queued calls and worker signals keep running while it
// waits. `done` is checked only on the 1 ms ticks, never before the first one. There is no time
// limit, so a condition that never holds never returns.
void runUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(1);
    loop.exec();
}

bool isShown(QWidget &form, int step)
{
    // The step's panel is found by object name, so step 2 looks for "Panel2". A panel that has not
    // been built yet counts as not shown.
    const auto *panel = form.findChild<QWidget *>(QStringLiteral("Panel%1").arg(step));
    return panel && panel->isVisible();
}

WizardOnPage::WizardOnPage(const QString &path)
    : form(dialogs, tovrell::AnswerFiles(QFileInfo(path).absolutePath()))
{
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qFatal("the window was not shown");
    // setText, unlike typing, puts the whole path in at once, because only the later steps are
    // being set up here.
    control<QLineEdit>(form, "LabeledEdit1")->setText(path);
    click(form, "BitBtn2");
    // Step 2 has to be on screen before its edit is filled and BitBtn3 pressed.
    runUntil([this] { return isShown(form, 2); }); // the head is read on a worker
    control<QLineEdit>(form, "LabeledEdit2")->setText(QStringLiteral("Benchmark"));
    click(form, "BitBtn3");
}

void walkToDone(QWidget &form)
{
    // The buttons are pressed in this fixed order, each one moving to the next step. The radio
    // buttons are chosen on the steps that need a choice before their Next.
    for (const char *next : {"BitBtn5", "BitBtn7"})
        click(form, next);
    click(form, "RadioButton1");
    for (const char *next : {"BitBtn9", "BitBtn11", "BitBtn13"})
        click(form, next);
    click(form, "RadioButton5");
    click(form, "BitBtn15");
}

double holdDuring(const std::function<void()> &action, const std::function<bool()> &done)
{
    // The probe starts before the action is queued, so time spent inside `action` itself counts as
    // a hold.
    BlockProbe probe;
    probe.start();
    bool acted = false;
    // A zero timer makes `action` run from inside runUntil's event loop, where the probe's ticks
    // can be late.
    QTimer::singleShot(0, [&] {
        action();
        acted = true;
    });
    // `acted` stops `done` from ending the wait before the action has run.
    runUntil([&] { return acted && done(); });
    // These steps keep the loop running about 30 ms after `done`. Paints and other work the action
    // left queued are then caught by the probe.
    QTest::qWait(0);
    QEventLoop settle;
    QTimer::singleShot(30, &settle, &QEventLoop::quit);
    settle.exec();
    return probe.stop();
}

// Starts this same executable with "--child", the operation and the path. Its stderr is passed
// through and its stdout is captured. A crash or nonzero exit is fatal.
QList<double> runInChild(const QString &operation, const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), operation, path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        qFatal("the %s run failed", qPrintable(operation));
    QList<double> figures;
    // Stdout is split on spaces into numbers, so "12.3 45.6\n" gives {12.3, 45.6}. A field that is
    // not a number reads as 0.
    for (const QByteArray &field : child.readAllStandardOutput().trimmed().split(' '))
        figures.append(field.toDouble());
    return figures;
}

void printHolds(const char *name, const QString &operation, const QString &original,
                const QString &target)
{
    QList<QList<double>> runs;
    for (int run = 0; run < Repeats; ++run) {
        // The target is removed and copied afresh before every run, so each child starts from the
        // original bytes.
        QFile::remove(target);
        if (!QFile::copy(original, target))
            qFatal("cannot copy %s", qPrintable(original));
        runs.append(runInChild(operation, target));
    }
    std::printf("%-30s", name);
    // The number of columns comes from the first run's figures.
    for (qsizetype figure = 0; figure < runs.first().size(); ++figure) {
        QList<double> values;
        for (const QList<double> &run : runs)
            values.append(run[figure]);
        std::sort(values.begin(), values.end());
        // After sorting, index Repeats / 2 is the median, so with 3 runs it is index 1. The last
        // value is the largest.
        std::printf(" %7.1f [%6.1f]", values[Repeats / 2], values.last());
    }
    std::printf("\n");
    // Flushing makes each row appear as soon as its runs finish, not when the buffer fills.
    std::fflush(stdout);
}

} // namespace previewbench

// SPDX-License-Identifier: GPL-3.0-or-later
// What the parts of bench_preview share: the wizard walked headless, with dialogs that show
// nothing; how long the window is held, read from a 1 ms timer's lateness; each run in a child
// process of its own, so that each peak (VmHWM) belongs to that run alone. And the parts
// themselves, each in a file of its own: what each measures, and what its children run.
#pragma once

#include "Unit1.h"
#include "UserDialogs.h"

#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace previewbench {

using tovrell::gui::TForm1;
using tovrell::gui::UserDialogs;

constexpr int Repeats = 3;

// Answers nothing and shows nothing; a box the wizard asks for means the run went wrong.
class SilentDialogs : public UserDialogs
{
public:
    void showMessage(const QString &text) override { fail(text); }
    void showError(const QString &text) override { fail(text); }
    bool askYesNo(const QString &) override { return false; }
    QString openFileName(QWidget *, const QString &, const QString &) override { return {}; }
    QString saveFileName(QWidget *, const QString &, const QString &) override { return {}; }
    void beep() override {}
    void openLink(const QUrl &) override {}

private:
    static void fail(const QString &text)
    {
        std::fprintf(stderr, "unexpected message: %s\n", qPrintable(text));
        std::exit(1);
    }
};

qint64 peakResidentKiB();

template <typename T> T *control(QWidget &form, const char *name)
{
    T *widget = form.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

void click(QWidget &form, const char *name);
double msSince(const QElapsedTimer &timer);

// Measures how late a timer that should fire every millisecond comes: the longest wait is the
// longest time the window did not answer.
class BlockProbe : public QObject
{
public:
    static constexpr int IntervalMs = 1;

    BlockProbe()
    {
        m_timer.setInterval(IntervalMs);
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            m_longest = std::max(m_longest, m_sinceLast.nsecsElapsed() / 1e6 - IntervalMs);
            m_sinceLast.restart();
        });
    }
    void start()
    {
        m_longest = 0;
        m_sinceLast.start();
        m_timer.start();
    }
    double stop()
    {
        m_timer.stop();
        return std::max(m_longest, m_sinceLast.nsecsElapsed() / 1e6 - IntervalMs);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    double m_longest = 0;
};

// Runs the event loop until `done` holds, checking every millisecond.
void runUntil(const std::function<bool()> &done);
// Whether the wizard's step `step` (counted from 1) is built and on screen.
bool isShown(QWidget &form, int step);

// The wizard shown with `path` chosen and a title given: on the description's step.
struct WizardOnPage
{
    explicit WizardOnPage(const QString &path);

    SilentDialogs dialogs;
    TForm1 form;
};

// From the description's page to the one with Done.
void walkToDone(QWidget &form);

// The longest the window is held from `action` (run from the event loop) until `done` holds
// and a little after, with the window painting as it goes.
double holdDuring(
    const std::function<void()> &action, const std::function<bool()> &done = [] { return true; });

// Runs this program as a child on `operation` and `path`: the figures it prints.
QList<double> runInChild(const QString &operation, const QString &path);
// Each figure of `Repeats` runs of `operation` on a fresh copy of `original`: median and largest.
void printHolds(const char *name, const QString &operation, const QString &original,
                const QString &target);

// The apply part (ApplyPart.cpp): Apply on large pages, beside the floors; its children are the
// wizard's side and the floors ("apply", "copy").
void measureApply(const QString &original, const QString &target);
int runWizard(const QString &path);
int runFloor(const QString &operation, const QString &path);

// The holds part (HoldsPart.cpp): Done on a 1 GB page, that page put back, and a description of
// a million characters through every step ("word" or "words").
void measureHolds(const QString &original, const QString &target);
int runDone(const QString &path);
int runRestore(const QString &path);
int runLongAnswer(const QString &kind, const QString &path);

// The step1 part (Step1Part.cpp): Next on pages whose head is 4 MiB of hostile markup.
void measureStep1(const QString &original, const QString &target);
int runStep1(const QString &path);

} // namespace previewbench

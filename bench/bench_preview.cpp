// SPDX-License-Identifier: GPL-3.0-or-later
// Walks the wizard window (headless) to the preview and presses Apply on large existing pages,
// some with ordinary lines and some with one line of many megabytes, and prints how long the
// event loop is held at most from the press of Apply until the written page is shown, how long
// that takes, how long the window stops answering after it, how long showing the top,
// scrolling to the end and copying everything take, and the peak memory, beside the core's
// apply alone and a plain read-and-write copy of the same page. Every run is a child process of its
// own, so each peak (VmHWM) belongs to that run alone. It prints figures and checks no goal itself.
//
// Then it walks the wizard with very long answers and a page of 1 GB, puts that page back after
// a write of it was cut off, and prints the longest time the window is held at each step.
//
// Last, it chooses pages whose head is 4 MiB of what a hostile page may hold (flat META lines,
// deep nesting of div, svg and i, directly in the head and inside a template) on step 1, and
// prints the longest hold from the press of Next until step 2 is on screen.
//
//   bench_preview [folder [apply|holds|step1]]   the pages are written to `folder`, else to a
//                                                 temporary folder; every part unless one is named

#include "ControlNames.h"
#include "KilledWrite.h"
#include "PageJob.h"
#include "Unit1.h"
#include "UserDialogs.h"
#include "answers/AnswerFiles.h"
#include "controls/LongLineMemo.h"
#include "page/ApplyHead.h"
#include "pageview/PageView.h"
#include "safewrite/SafeFileWriter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

using namespace tovrell::gui;

namespace {

const int Repeats = 3;
const QByteArray Head = "<HTML>\r\n<HEAD>\r\n<TITLE>Benchmark</TITLE>\r\n</HEAD>\r\n";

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

// Says Yes to the question whether to put a page back; any other box still ends the run.
class RestoringDialogs : public SilentDialogs
{
public:
    bool askYesNo(const QString &) override { return true; }
};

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

// A page of `size` bytes with CR LF line breaks: an old head, then paragraphs of ordinary
// length, with one line of `longLine` bytes (words, Cyrillic among them) in their middle.
void writePage(const QString &path, qint64 size, qint64 longLine)
{
    QFile page(path);
    if (!page.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    page.write("<!DOCTYPE html>\r\n<html><head><title>Old</title></head>\r\n<body>\r\n");
    QByteArray lines;
    for (int line = 0; lines.size() < (1 << 20); ++line)
        lines += "<p>Line " + QByteArray::number(line) +
                 " of the page: some text \xcf\xf0\xe8\xe2\xe5\xf2 and more.</p>\r\n";
    QByteArray words;
    for (int word = 0; words.size() < (1 << 20); ++word)
        words += "<a href=\"#" + QByteArray::number(word) + "\">\xf1\xeb\xee\xe2\xee</a> ";
    const qint64 linesBefore = (size - longLine) / 2;
    while (page.size() + lines.size() <= linesBefore)
        page.write(lines);
    for (qint64 left = longLine; left > 0; left -= words.size())
        page.write(words.left(left));
    if (longLine > 0)
        page.write("\r\n");
    while (page.size() + lines.size() <= size - 32)
        page.write(lines);
    page.write(lines.left(size - page.size() - 32));
    page.write("\r\n</body></html>\r\n");
    page.close();
    ::sync();
}

template <typename T> T *control(QWidget &form, const char *name)
{
    T *widget = form.findChild<T *>(QLatin1String(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

void click(QWidget &form, const char *name)
{
    QTest::mouseClick(control<QAbstractButton>(form, name), Qt::LeftButton);
}

double msSince(const QElapsedTimer &timer)
{
    return timer.nsecsElapsed() / 1e6;
}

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

// Whether the wizard's step `step` (counted from 1) is built and on screen.
bool isShown(QWidget &form, int step)
{
    const auto *panel = form.findChild<QWidget *>(QStringLiteral("Panel%1").arg(step));
    return panel && panel->isVisible();
}

// The wizard shown with `path` chosen and a title given: on the description's step.
struct WizardOnPage
{
    explicit WizardOnPage(const QString &path)
        : form(dialogs, tovrell::AnswerFiles(QFileInfo(path).absolutePath()))
    {
        form.show();
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("the window was not shown");
        control<QLineEdit>(form, "LabeledEdit1")->setText(path);
        click(form, "BitBtn2");
        runUntil([this] { return isShown(form, 2); }); // the head is read on a worker
        control<QLineEdit>(form, "LabeledEdit2")->setText(QStringLiteral("Benchmark"));
        click(form, "BitBtn3");
    }

    SilentDialogs dialogs;
    TForm1 form;
};

// From the description's page to the one with Done.
void walkToDone(QWidget &form)
{
    for (const char *next : {"BitBtn5", "BitBtn7"})
        click(form, next);
    click(form, "RadioButton1");
    for (const char *next : {"BitBtn9", "BitBtn11", "BitBtn13"})
        click(form, next);
    click(form, "RadioButton5");
    click(form, "BitBtn15");
}

void waitForPreview(QWidget &form)
{
    auto *preview = control<LongLineMemo>(form, "Memo4");
    runUntil([preview] { return preview->isVisible() && !preview->isFilling(); });
}

// The longest the window is held from `action` (run from the event loop) until `done` holds
// and a little after, with the window painting as it goes.
double holdDuring(
    const std::function<void()> &action, const std::function<bool()> &done = [] { return true; })
{
    BlockProbe probe;
    probe.start();
    bool acted = false;
    QTimer::singleShot(0, [&] {
        action();
        acted = true;
    });
    runUntil([&] { return acted && done(); });
    QTest::qWait(0);
    QEventLoop settle;
    QTimer::singleShot(30, &settle, &QEventLoop::quit);
    settle.exec();
    return probe.stop();
}

// Types `count` letters, one from the event loop at a time: the longest hold among them.
double holdWhileTyping(QWidget *memo, int count)
{
    double longest = 0;
    for (int i = 0; i < count; ++i)
        longest = std::max(longest, holdDuring([memo] { QTest::keyClick(memo, Qt::Key_X); }));
    return longest;
}

// One answer of `length` characters in one line, pasted as the description of a small page, then
// taken through the wizard and written: the longest hold at each step.
int runLongAnswer(const QString &kind, const QString &path)
{
    const qsizetype length = 1000000;
    const QString text = kind == QLatin1String("word")
                             ? QString(length, QLatin1Char('w'))
                             : QStringLiteral("слово word ").repeated(length / 11);
    WizardOnPage wizard(path);
    TForm1 &form = wizard.form;
    auto *description = control<LongLineMemo>(form, "Memo1");
    description->setFocus();
    QApplication::clipboard()->setText(text);
    const double paste =
        holdDuring([description] { QTest::keyClick(description, Qt::Key_V, Qt::ControlModifier); });
    const double typeAtEnd = holdWhileTyping(description, 20);
    QTextCursor middle = description->textCursor();
    middle.setPosition(description->document()->characterCount() / 2);
    description->setTextCursor(middle);
    const double typeInMiddle = holdWhileTyping(description, 20);
    const double scroll = holdDuring([description] {
        QTest::keyClick(description, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(description, Qt::Key_PageDown);
    });
    // Word keys from the middle of the line, each deletion taken back with Ctrl+Z.
    description->setTextCursor(middle);
    double wordKeys = 0;
    for (const QKeyCombination keys :
         {Qt::ControlModifier | Qt::Key_Left, Qt::ControlModifier | Qt::Key_Right,
          Qt::ControlModifier | Qt::Key_Delete, Qt::ControlModifier | Qt::Key_Z,
          Qt::ControlModifier | Qt::Key_Backspace, Qt::ControlModifier | Qt::Key_Z}) {
        wordKeys = std::max(wordKeys, holdDuring([description, keys] {
                                QTest::keyClick(description, keys.key(), keys.keyboardModifiers());
                            }));
    }

    walkToDone(form);
    auto *preview = control<LongLineMemo>(form, "Memo4");
    const double done =
        holdDuring([&form] { click(form, "BitBtn17"); },
                   [preview] { return preview->isVisible() && !preview->isFilling(); });
    preview->setFocus();
    const double previewScroll =
        holdDuring([preview] { QTest::keyClick(preview, Qt::Key_End, Qt::ControlModifier); });
    const double previewTyping = holdWhileTyping(preview, 20);
    bool written = false;
    QObject::connect(form.findChild<PageJob *>(tovrell::gui::ControlName::ApplyJob),
                     &PageJob::finished, &form, [&written] { written = true; });
    const double apply =
        holdDuring([&form] { click(form, "BitBtn19"); }, [&written] { return written; });
    QFile page(path);
    if (!page.open(QIODevice::ReadOnly) || page.size() < length)
        qFatal("the description was not written");

    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f %.1f\n", paste, typeAtEnd, typeInMiddle,
                scroll, wordKeys, done, previewScroll, previewTyping, apply);
    return 0;
}

// Done on a large page whose encoding only its bytes tell: the longest hold until the preview.
int runDone(const QString &path)
{
    WizardOnPage wizard(path);
    TForm1 &form = wizard.form;
    walkToDone(form);
    auto *preview = control<LongLineMemo>(form, "Memo4");
    QElapsedTimer timer;
    timer.start();
    const double hold =
        holdDuring([&form] { click(form, "BitBtn17"); },
                   [preview] { return preview->isVisible() && !preview->isFilling(); });
    std::printf("%.1f %.1f\n", hold, msSince(timer));
    return 0;
}

// Step 1 on a page with a large head: its path typed, then Next. The longest hold from the
// press until step 2 is on screen, and how long that takes.
int runStep1(const QString &path)
{
    SilentDialogs dialogs;
    TForm1 form(dialogs, tovrell::AnswerFiles(QFileInfo(path).absolutePath()));
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qFatal("the window was not shown");
    QTest::keyClicks(control<QLineEdit>(form, "LabeledEdit1"), path);
    // The later steps are built after the first frame, while a person would still be typing.
    runUntil([&form] { return isShown(form, 1) && form.findChild<QWidget *>("Panel11"); });
    QElapsedTimer timer;
    double shownMs = -1;
    // Connected after the window's own handler, so this runs once the window has shown step 2.
    QObject::connect(form.findChild<PageJob *>(tovrell::gui::ControlName::ReadJob),
                     &PageJob::finished, &form, [&] {
                         control<QWidget>(form, "Panel2")->repaint();
                         shownMs = msSince(timer);
                     });
    const double hold = holdDuring(
        [&] {
            timer.start();
            click(form, "BitBtn2");
        },
        [&shownMs] { return shownMs >= 0; });
    if (!isShown(form, 2))
        qFatal("step 2 was not shown");
    std::printf("%.1f %.1f\n", hold, shownMs);
    return 0;
}

// The first and last 64 KiB of a page: a page put back must end as it began.
QByteArray endsOf(const QString &path)
{
    QFile page(path);
    if (!page.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    QByteArray ends = page.read(64 << 10);
    page.seek(page.size() - (64 << 10));
    return ends + page.read(64 << 10) + QByteArray::number(page.size());
}

// A write of the page cut off halfway, as when the program is killed, then the search at start:
// Yes to putting the page back. The longest hold from the start of the search until the page is
// whole again, and how long that takes.
int runRestore(const QString &path)
{
    QStandardPaths::setTestModeEnabled(true); // the backup goes to a test folder, not the user's
    QDir(tovrell::SafeFileWriter::defaultBackupFolder()).removeRecursively(); // an earlier run's
    const QByteArray before = endsOf(path);
    if (!killWriteHalfway(path))
        qFatal("the write of %s was not cut off", qPrintable(path));
    RestoringDialogs dialogs;
    TForm1 form(dialogs, tovrell::AnswerFiles(QFileInfo(path).absolutePath()));
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        qFatal("the window was not shown");
    QElapsedTimer timer;
    double restoreMs = -1;
    QObject::connect(form.findChild<PageJob *>(tovrell::gui::ControlName::ApplyJob),
                     &PageJob::finished, &form, [&] { restoreMs = msSince(timer); });
    const double hold = holdDuring(
        [&] {
            timer.start();
            form.checkInterruptedWrites();
        },
        [&restoreMs] { return restoreMs >= 0; });
    if (endsOf(path) != before)
        qFatal("the page was not put back");
    QFile::remove(path + QStringLiteral(".link"));
    std::printf("%.1f %.1f\n", hold, restoreMs);
    return 0;
}

// The wizard's side: page 1 to the preview, then Apply through the event loop.
int runWizard(const QString &path)
{
    WizardOnPage wizard(path);
    TForm1 &form = wizard.form;
    walkToDone(form);
    click(form, "BitBtn17");
    waitForPreview(form);

    auto *view = control<PageView>(form, "PageView");
    BlockProbe probe;
    QElapsedTimer timer;
    double applyMs = 0, shownMs = 0, blockedDuringMs = 0;
    // A plain event loop, as the program runs: Qt Test's waits sleep between their turns.
    QEventLoop loop;
    // Connected after the window's own handler, so this runs once the window has shown the page.
    QObject::connect(form.findChild<PageJob *>(tovrell::gui::ControlName::ApplyJob),
                     &PageJob::finished, &form, [&] {
                         view->viewport()->repaint();
                         shownMs = msSince(timer);
                         blockedDuringMs = probe.stop();
                         probe.start();
                         QTimer::singleShot(1000, &loop,
                                            &QEventLoop::quit); // the window left to itself
                     });
    QTimer::singleShot(20, &form, [&] {
        probe.start();
        timer.start();
        click(form, "BitBtn19");
        applyMs = msSince(timer);
    });
    loop.exec();
    const double blockedAfterMs = probe.stop();
    const qint64 peakBeforeCopyKiB = peakResidentKiB();
    if (!view->isVisible())
        qFatal("Apply did not show the page");

    timer.start();
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    view->viewport()->repaint();
    const double endMs = msSince(timer);

    timer.start();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    view->viewport()->repaint();
    const double middleMs = msSince(timer);

    double copyMs = 0;
    QObject::connect(view, &PageView::copied, view, [&] { copyMs = msSince(timer); });
    timer.start();
    const double copyHeldMs = holdDuring(
        [view] {
            QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        },
        [view] { return !view->isCopying(); });
    const qint64 copied = QApplication::clipboard()->text().size();
    if (copied != QFileInfo(path).size())
        qFatal("copied %lld characters of %lld", copied, QFileInfo(path).size());
    QApplication::clipboard()->clear();

    // The view's own share of Apply: opening the written page and painting its top.
    timer.start();
    auto page = std::make_unique<QFile>(path);
    page->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    view->setPage(std::move(page), tovrell::TextEncoding::windows1251());
    view->viewport()->repaint();
    const double viewMs = msSince(timer);

    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %lld %lld\n", applyMs, shownMs,
                blockedDuringMs, blockedAfterMs, viewMs, endMs, middleMs, copyMs, copyHeldMs,
                peakBeforeCopyKiB, peakResidentKiB());
    return 0;
}

// The floors: the core's apply alone, and a plain read-and-write copy of the page.
int runFloor(const QString &operation, const QString &path)
{
    const tovrell::PageDescription page =
        tovrell::describePage(path, tovrell::PageKind::Existing, tovrell::PageExtent::Head);
    QElapsedTimer timer;
    timer.start();
    if (operation == QLatin1String("apply")) {
        if (!tovrell::writeHeadInto(page, Head).succeeded())
            return 1;
    } else {
        QFile source(path);
        QFile copy(path + QStringLiteral(".copy"));
        if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray bytes = source.readAll();
        if (copy.write(bytes) != bytes.size() || !copy.flush())
            return 1;
    }
    std::printf("%.3f %lld\n", msSince(timer), peakResidentKiB());
    return 0;
}

QList<double> runInChild(const QString &operation, const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), operation, path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        qFatal("the %s run failed", qPrintable(operation));
    QList<double> figures;
    for (const QByteArray &field : child.readAllStandardOutput().trimmed().split(' '))
        figures.append(field.toDouble());
    return figures;
}

// Each figure the median of the runs, those at `peaks` (peak memory) the largest; every run
// gets the original page afresh.
QList<double> measure(const QString &operation, const QString &original, const QString &target,
                      const QList<qsizetype> &peaks)
{
    QList<QList<double>> runs;
    for (int run = 0; run < Repeats; ++run) {
        QFile::remove(target);
        if (!QFile::copy(original, target))
            qFatal("cannot copy %s", qPrintable(original));
        ::sync();
        runs.append(runInChild(operation, target));
    }
    QList<double> result;
    for (qsizetype figure = 0; figure < runs.first().size(); ++figure) {
        QList<double> values;
        for (const QList<double> &run : runs)
            values.append(run[figure]);
        std::sort(values.begin(), values.end());
        result.append(peaks.contains(figure) ? values.last() : values[Repeats / 2]);
    }
    return result;
}

// A page of `size` bytes of UTF-8 that declares no encoding: Done reads all of it to tell.
void writeUndeclaredUtf8Page(const QString &path, qint64 size)
{
    QFile page(path);
    if (!page.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    page.write("<html><head><title>Old</title></head>\n<body>\n");
    const QByteArray lines =
        QByteArray("<p>Строка страницы: немного текста и ещё.</p>\n").repeated(20000);
    while (page.size() + lines.size() <= size - 32)
        page.write(lines);
    page.write(lines.left(size - page.size() - 32));
    page.write("\n</body></html>\n");
    page.close();
    ::sync();
}

// Each figure of `Repeats` runs of `operation` on a fresh copy of `original`: median and largest.
void printHolds(const char *name, const QString &operation, const QString &original,
                const QString &target)
{
    QList<QList<double>> runs;
    for (int run = 0; run < Repeats; ++run) {
        QFile::remove(target);
        if (!QFile::copy(original, target))
            qFatal("cannot copy %s", qPrintable(original));
        runs.append(runInChild(operation, target));
    }
    std::printf("%-30s", name);
    for (qsizetype figure = 0; figure < runs.first().size(); ++figure) {
        QList<double> values;
        for (const QList<double> &run : runs)
            values.append(run[figure]);
        std::sort(values.begin(), values.end());
        std::printf(" %7.1f [%6.1f]", values[Repeats / 2], values.last());
    }
    std::printf("\n");
    std::fflush(stdout);
}

void measureApply(const QString &original, const QString &target)
{
    std::printf(
        "Apply on large pages. Median of %d runs, each a child process; times in ms, peak memory\n"
        "(VmHWM) in MB. copy: plain read-and-write copy; apply: the core's apply alone; then the\n"
        "wizard: Apply: the click's own handler; held: the longest the event loop was held (a 1 "
        "ms\n"
        "timer's lateness) from the press of Apply until the page was shown; shown: the press\n"
        "until the top of the written page is painted; after: the longest the window did not\n"
        "answer in the second after that; view: the page view's share (open the page, paint its\n"
        "top); end: Ctrl+End and paint; middle: scroll bar to the middle and paint;\n"
        "copy all: Ctrl+A, Ctrl+C until the clipboard holds the page, and the longest hold\n"
        "meanwhile; peak before and after copying all.\n\n",
        Repeats);
    std::printf("%-22s %5s %5s %5s %5s | %5s %5s %5s %5s %5s %5s %6s %8s %5s %5s %5s\n", "page",
                "copy", "peak", "apply", "peak", "Apply", "held", "shown", "after", "view", "end",
                "middle", "copy all", "held", "peak", "peak");
    struct Case
    {
        const char *name;
        qint64 size;
        qint64 longLine;
    };
    const QList<Case> cases = {{"20 MB, short lines", 20 << 20, 0},
                               {"20 MB, one 10 MB line", 20 << 20, 10 << 20},
                               {"100 MB, short lines", 100 << 20, 0},
                               {"100 MB, one 50 MB line", 100 << 20, 50 << 20}};
    for (const Case &c : cases) {
        writePage(original, c.size, c.longLine);
        const QList<double> copy = measure(QStringLiteral("copy"), original, target, {1});
        const QList<double> apply = measure(QStringLiteral("apply"), original, target, {1});
        const QList<double> wizard = measure(QStringLiteral("wizard"), original, target, {9, 10});
        std::printf("%-22s %5.0f %5.0f %5.0f %5.0f | %5.1f %5.1f %5.0f %5.1f %5.1f %5.1f %6.1f "
                    "%8.0f %5.1f %5.0f %5.0f\n",
                    c.name, copy[0], copy[1] / 1024, apply[0], apply[1] / 1024, wizard[0],
                    wizard[2], wizard[1], wizard[3], wizard[4], wizard[5], wizard[6], wizard[7],
                    wizard[8], wizard[9] / 1024, wizard[10] / 1024);
        std::fflush(stdout);
    }
}

void measureHolds(const QString &original, const QString &target)
{
    std::printf(
        "\nThe window's longest hold (a 1 ms timer's lateness, with painting) in ms, median "
        "[largest]\n"
        "of %d runs, each a child process.\n\n"
        "Done on a 1 GB page of UTF-8 that declares no encoding: hold, and the time until the\n"
        "preview is shown and filled.\n",
        Repeats);
    writeUndeclaredUtf8Page(original, qint64(1) << 30);
    printHolds("1 GB undeclared UTF-8", QStringLiteral("done"), original, target);
    std::printf(
        "\nThe same page put back at start after a write of it was cut off halfway (Yes to\n"
        "the question): hold, and the time until the page is whole again.\n");
    printHolds("1 GB page put back", QStringLiteral("restore"), original, target);

    std::printf(
        "\nA description of 1,000,000 characters in one line on a small page: pasted, 20 letters\n"
        "typed at its end and in its middle, Ctrl+Home and 10 Page Down, Ctrl with Left, Right,\n"
        "Delete and Backspace in its middle (each deletion undone); Done until the preview is\n"
        "filled; in the preview Ctrl+End, 20 letters typed; Apply until written.\n"
        "%-30s %16s %16s %16s %16s %16s %16s %16s %16s %16s\n",
        "description", "paste", "type at end", "type in middle", "scroll", "word keys", "Done",
        "preview end", "preview typing", "Apply");
    QFile page(original);
    if (!page.open(QIODevice::WriteOnly) ||
        page.write(
            "<html><head><title>Old</title></head>\n<body>\n<p>Text.</p>\n</body></html>\n") <= 0)
        qFatal("cannot write %s", qPrintable(original));
    page.close();
    printHolds("one word", QStringLiteral("word"), original, target);
    printHolds("words with spaces", QStringLiteral("words"), original, target);
}

// Pages whose head is 4 MiB: `before`, then `open` repeated to fill it, then `after`.
void measureStep1(const QString &original, const QString &target)
{
    std::printf(
        "\nStep 1 on pages whose head is 4 MiB: the path typed, then Next (the head is read on a\n"
        "worker); the longest hold and the time from the press until step 2 is on screen, ms,\n"
        "median [largest] of %d runs, each a child process.\n"
        "%-30s %16s %16s\n",
        Repeats, "head", "hold", "step 2 shown");
    const qsizetype headSize = 4 * 1024 * 1024;
    struct Case
    {
        const char *name;
        QByteArray open;
        QByteArray before;
        QByteArray after;
    };
    const QByteArray meta = "<meta name=\"x\" content=\"yyyyyyyy\">\n";
    const QList<Case> cases = {
        {"flat META lines", meta, "", ""},
        {"nested div", "<div>", "", ""},
        {"nested svg g", "<g>", "<svg>", ""},
        {"nested i", "<i>", "", ""},
        {"flat META lines in template", meta, "<template>", "</template>"},
        {"nested div in template", "<div>", "<template>", "</template>"},
        {"nested svg g in template", "<g>", "<template><svg>", "</template>"},
        {"nested i in template", "<i>", "<template>", "</template>"},
    };
    for (const Case &c : cases) {
        const qsizetype count = (headSize - c.before.size() - c.after.size()) / c.open.size();
        QFile page(original);
        if (!page.open(QIODevice::WriteOnly) ||
            page.write("<html><head>" + c.before + c.open.repeated(count) + c.after +
                       "</head><body>x</body>") <= 0)
            qFatal("cannot write %s", qPrintable(original));
        page.close();
        printHolds(c.name, QStringLiteral("step1"), original, target);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--child")) {
        if (args[2] == QLatin1String("wizard"))
            return runWizard(args[3]);
        if (args[2] == QLatin1String("done"))
            return runDone(args[3]);
        if (args[2] == QLatin1String("restore"))
            return runRestore(args[3]);
        if (args[2] == QLatin1String("step1"))
            return runStep1(args[3]);
        if (args[2] == QLatin1String("word") || args[2] == QLatin1String("words"))
            return runLongAnswer(args[2], args[3]);
        return runFloor(args[2], args[3]);
    }

    QTemporaryDir temporary;
    const QString folder = args.size() > 1 ? args[1] : temporary.path();
    const QString part = args.size() > 2 ? args[2] : QString();
    QDir().mkpath(folder);
    const QString original = QDir(folder).filePath(QStringLiteral("original.htm"));
    const QString target = QDir(folder).filePath(QStringLiteral("page.htm"));
    if (part.isEmpty() || part == QLatin1String("apply"))
        measureApply(original, target);
    if (part.isEmpty() || part == QLatin1String("holds"))
        measureHolds(original, target);
    if (part.isEmpty() || part == QLatin1String("step1"))
        measureStep1(original, target);
    for (const QString &path : {original, target, target + QStringLiteral(".copy")})
        QFile::remove(path);
    return 0;
}

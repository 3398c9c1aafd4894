// SPDX-License-Identifier: GPL-3.0-or-later
// The apply part: Apply pressed on large existing pages, some with ordinary lines and some with
// one line of many megabytes: how long the event loop is held at most from the press until the
// written page is shown, how long that takes, how long the window stops answering after it, how
// long showing the top, scrolling to the end and copying everything take, and the peak memory,
// beside the core's apply alone and a plain read-and-write copy of the same page.
#include "ControlNames.h"
#include "PageJob.h"
#include "WindowBench.h"
#include "controls/LongLineMemo.h"
#include "page/ApplyHead.h"
#include "pageview/PageView.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScrollBar>
#include <QTest>
#include <unistd.h>

namespace previewbench {

using tovrell::gui::LongLineMemo;
using tovrell::gui::PageJob;
using tovrell::gui::PageView;

namespace {

const QByteArray Head = "<HTML>\r\n<HEAD>\r\n<TITLE>Benchmark</TITLE>\r\n</HEAD>\r\n";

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

void waitForPreview(QWidget &form)
{
    auto *preview = control<LongLineMemo>(form, "Memo4");
    runUntil([preview] { return preview->isVisible() && !preview->isFilling(); });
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

} // namespace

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

} // namespace previewbench

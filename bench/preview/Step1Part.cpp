// SPDX-License-Identifier: GPL-3.0-or-later
// The step1 part: pages whose head is 4 MiB of what a hostile page may hold (flat META lines,
// deep nesting of div, svg and i, directly in the head and inside a template) chosen on step 1:
// the longest hold from the press of Next until step 2 is on screen.
#include "ControlNames.h"
#include "PageJob.h"
#include "WindowBench.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

namespace previewbench {

using tovrell::gui::PageJob;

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

} // namespace previewbench

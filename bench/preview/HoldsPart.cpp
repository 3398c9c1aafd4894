// SPDX-License-Identifier: GPL-3.0-or-later
// The holds part: the wizard walked with very long answers and a page of 1 GB, and that page put
// back after a write of it was cut off: the longest time the window is held at each step.
#include "ControlNames.h"
#include "KilledWrite.h"
#include "PageJob.h"
#include "WindowBench.h"
#include "controls/LongLineMemo.h"
#include "safewrite/SafeFileWriter.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QTextCursor>
#include <unistd.h>

namespace previewbench {

using tovrell::gui::LongLineMemo;
using tovrell::gui::PageJob;

namespace {

// Says Yes to the question whether to put a page back; any other box still ends the run.
class RestoringDialogs : public SilentDialogs
{
public:
    bool askYesNo(const QString &) override { return true; }
};

// Types `count` letters, one from the event loop at a time: the longest hold among them.
double holdWhileTyping(QWidget *memo, int count)
{
    double longest = 0;
    for (int i = 0; i < count; ++i)
        longest = std::max(longest, holdDuring([memo] { QTest::keyClick(memo, Qt::Key_X); }));
    return longest;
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

} // namespace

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

} // namespace previewbench

// SPDX-License-Identifier: GPL-3.0-or-later
// The memo that cuts long lines into short blocks: the cuts never show in its text, in what is
// copied from it, in where the keys move or what they delete, and undo and redo keep them.
#include "TestMain.h"
#include "controls/LongLineMemo.h"
#include "controls/MemoText.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

using namespace tovrell::gui;

namespace {

constexpr int Segment = LongLineMemo::SegmentLength;

// The memo's text with LF line breaks, as the tests write their expectations.
QString textOf(const QPlainTextEdit *memo)
{
    return memoText(memo).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Where the cursor is in that text: its place in the document less the cuts before it.
int textPosition(const QPlainTextEdit *memo)
{
    const int position = memo->textCursor().position();
    int cuts = 0;
    for (QTextBlock block = memo->document()->begin();
         block.isValid() && block.position() <= position; block = block.next())
        cuts += continuesLine(block) ? 1 : 0;
    return position - cuts;
}

// Where the cursor goes at a cut: the end of the block before it, or the start of the next.
enum class Side
{
    BeforeCut,
    AfterCut
};

// Places the cursor at `position` of the text, on the given side of a cut there.
void placeCursor(QPlainTextEdit *memo, int position, Side side = Side::BeforeCut)
{
    int left = position;
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        if (block != memo->document()->begin() && !continuesLine(block))
            --left; // the line break
        const bool cutAfter = continuesLine(block.next()) && left == block.length() - 1;
        if (left < block.length() && !(cutAfter && side == Side::AfterCut)) {
            QTextCursor cursor = memo->textCursor();
            cursor.setPosition(block.position() + left);
            memo->setTextCursor(cursor);
            return;
        }
        left -= block.length() - 1;
    }
    QFAIL("no such place");
}

// Every block is short, and a cut has text on both sides.
bool isSettled(const QPlainTextEdit *memo)
{
    for (QTextBlock block = memo->document()->begin(); block.isValid(); block = block.next()) {
        if (block.length() - 1 > Segment)
            return false;
        if (continuesLine(block) && (block.length() == 1 || block.previous().length() == 1))
            return false;
    }
    return !continuesLine(memo->document()->begin());
}

// Types `text` a character at a time, as a keyboard of any layout does.
void typeText(QWidget *memo, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(memo, &press);
    }
}

// Text of long lines with and without spaces, short lines and empty ones, Cyrillic among it.
QString randomText(QRandomGenerator &random, int size)
{
    const QString pieces[] = {QStringLiteral("слово "), QStringLiteral("word "),
                              QStringLiteral("Ж"),      QStringLiteral("x"),
                              QStringLiteral("\n"),     QString(700, QLatin1Char('y'))};
    QString text;
    while (text.size() < size)
        text += pieces[random.bounded(int(std::size(pieces)))];
    return text;
}

} // namespace

class TestLongLineMemo : public QObject
{
    Q_OBJECT

private slots:
    void longLinesKeepTheirText_data();
    void longLinesKeepTheirText();
    void keysAtACutActOnTheText_data();
    void keysAtACutActOnTheText();
    void wordKeysTakeALongWordWhole_data();
    void wordKeysTakeALongWordWhole();
    void copyLeavesTheCutsOut();
    void cutFromALineStartKeepsTheLineBreak();
    void randomEditingMatchesThePlainText();
};

void TestLongLineMemo::longLinesKeepTheirText_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("one word") << QString(600000, QLatin1Char('w'));
    QTest::newRow("words") << QStringLiteral("word ").repeated(120000);
    QTest::newRow("Cyrillic words, CR LF lines")
        << QStringLiteral("описание страницы ").repeated(20000) + QStringLiteral("\r\n\r\nконец");
    // A cut never falls between the two halves of a character beyond the first plane.
    QTest::newRow("emoji") << QStringLiteral("a") +
                                  QString::fromUtf8("\xF0\x9F\x98\x80").repeated(3000);
}

void TestLongLineMemo::longLinesKeepTheirText()
{
    QFETCH(QString, text);
    LongLineMemo memo;
    memo.setText(text);
    memo.finishFill();

    QCOMPARE(memoText(&memo), QString(text)
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    QVERIFY(isSettled(&memo));
    QVERIFY(memo.document()->blockCount() >= text.size() / Segment);
    for (QTextBlock block = memo.document()->begin(); block.isValid(); block = block.next())
        QVERIFY(block.text().isEmpty() || !block.text().back().isHighSurrogate());
    QVERIFY(!memo.document()->isUndoAvailable());
}

void TestLongLineMemo::keysAtACutActOnTheText_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("offset"); // from the first cut, in the text
    QTest::addColumn<bool>("afterCut");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("position");

    // The first line is 1500 letters, the cut after the a's, and a second line "end".
    const QString as(Segment, QLatin1Char('a'));
    const QString bs(500, QLatin1Char('b'));
    const QString line = as + bs + "\nend";
    const int none = 0;
    const int control = int(Qt::ControlModifier);
    QTest::newRow("Backspace after the cut") << int(Qt::Key_Backspace) << none << 0 << true
                                             << as.left(Segment - 1) + bs + "\nend" << Segment - 1;
    QTest::newRow("Backspace before the cut") << int(Qt::Key_Backspace) << none << 0 << false
                                              << as.left(Segment - 1) + bs + "\nend" << Segment - 1;
    QTest::newRow("Delete before the cut")
        << int(Qt::Key_Delete) << none << 0 << false << as + bs.mid(1) + "\nend" << Segment;
    QTest::newRow("Delete after the cut")
        << int(Qt::Key_Delete) << none << 0 << true << as + bs.mid(1) + "\nend" << Segment;
    QTest::newRow("Enter before the cut")
        << int(Qt::Key_Return) << none << 0 << false << as + "\n" + bs + "\nend" << Segment + 1;
    QTest::newRow("Enter after the cut")
        << int(Qt::Key_Return) << none << 0 << true << as + "\n" + bs + "\nend" << Segment + 1;
    QTest::newRow("Right before the cut")
        << int(Qt::Key_Right) << none << 0 << false << line << Segment + 1;
    QTest::newRow("Right after the cut")
        << int(Qt::Key_Right) << none << 0 << true << line << Segment + 1;
    QTest::newRow("Left before the cut")
        << int(Qt::Key_Left) << none << 0 << false << line << Segment - 1;
    QTest::newRow("Left after the cut")
        << int(Qt::Key_Left) << none << 0 << true << line << Segment - 1;
    QTest::newRow("Left into the cut")
        << int(Qt::Key_Left) << none << 1 << false << line << Segment;
    QTest::newRow("Backspace at a line start")
        << int(Qt::Key_Backspace) << none << 501 << false << as + bs + "end" << Segment + 500;
    QTest::newRow("Delete at a line end")
        << int(Qt::Key_Delete) << none << 500 << false << as + bs + "end" << Segment + 500;
    QTest::newRow("word deleted back over the cut")
        << int(Qt::Key_Backspace) << control << 1 << false << bs.mid(1) + "\nend" << 0;
    QTest::newRow("word deleted on over the cut") << int(Qt::Key_Delete) << control << -1 << false
                                                  << as.left(Segment - 1) + "\nend" << Segment - 1;
    QTest::newRow("word passed back over the cut")
        << int(Qt::Key_Left) << control << 1 << false << line << 0;
}

void TestLongLineMemo::keysAtACutActOnTheText()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, offset);
    QFETCH(bool, afterCut);
    QFETCH(QString, expected);
    QFETCH(int, position);

    LongLineMemo memo;
    const QString text =
        QString(Segment, QLatin1Char('a')) + QString(500, QLatin1Char('b')) + "\nend";
    memo.setText(text);
    QCOMPARE(memo.document()->blockCount(), 3); // the cut after the a's, and the line break
    placeCursor(&memo, Segment + offset, afterCut ? Side::AfterCut : Side::BeforeCut);
    QTest::keyClick(&memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(textOf(&memo), expected);
    QCOMPARE(textPosition(&memo), position);
    QVERIFY(isSettled(&memo));
    // One undo takes the key back, cut and all.
    if (textOf(&memo) != text) {
        memo.undo();
        QCOMPARE(textOf(&memo), text);
    }
}

void TestLongLineMemo::wordKeysTakeALongWordWhole_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("from"); // in the long word, or at its end

    const int control = int(Qt::ControlModifier);
    const int selecting = int(Qt::ControlModifier | Qt::ShiftModifier);
    for (const int from : {3003, 3500, 5506}) {
        const QByteArray at = " from " + QByteArray::number(from);
        QTest::newRow("word on" + at) << int(Qt::Key_Right) << control << from;
        QTest::newRow("word back" + at) << int(Qt::Key_Left) << control << from;
        QTest::newRow("word selected on" + at) << int(Qt::Key_Right) << selecting << from;
        QTest::newRow("word selected back" + at) << int(Qt::Key_Left) << selecting << from;
        QTest::newRow("word deleted on" + at) << int(Qt::Key_Delete) << control << from;
        QTest::newRow("word deleted back" + at) << int(Qt::Key_Backspace) << control << from;
    }
}

// A word of 5500 letters runs through five cuts: each word key does to it what it does in a
// plain text edit, and moves the cursor to the same place.
void TestLongLineMemo::wordKeysTakeALongWordWhole()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, from);

    const QString text = "start " + QString(5500, QLatin1Char('w')) + " end\nnext";
    LongLineMemo memo;
    memo.setText(text);
    QVERIFY(memo.document()->blockCount() >= 7);
    placeCursor(&memo, from);
    QPlainTextEdit plain(text);
    QTextCursor plainCursor = plain.textCursor();
    plainCursor.setPosition(from);
    plain.setTextCursor(plainCursor);

    for (QWidget *edit : {static_cast<QWidget *>(&memo), static_cast<QWidget *>(&plain)})
        QTest::keyClick(edit, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(textOf(&memo), plain.toPlainText());
    QCOMPARE(textPosition(&memo), plain.textCursor().position());
    QCOMPARE(memo.textCursor().selectedText().remove(QChar::ParagraphSeparator),
             plain.textCursor().selectedText());
    QVERIFY(isSettled(&memo));
}

void TestLongLineMemo::copyLeavesTheCutsOut()
{
    LongLineMemo memo;
    memo.setText(QString(Segment, QLatin1Char('a')) + QStringLiteral("bc\nde"));
    memo.selectAll();
    memo.copy();
    QCOMPARE(QApplication::clipboard()->text(), QString(Segment, QLatin1Char('a')) + "bc\nde");

    placeCursor(&memo, Segment - 1);
    QTextCursor cursor = memo.textCursor();
    cursor.movePosition(QTextCursor::Right, QTextCursor::KeepAnchor, 3); // a, the cut, b
    memo.setTextCursor(cursor);
    memo.cut();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("ab"));
    QCOMPARE(textOf(&memo), QString(Segment - 1, QLatin1Char('a')) + "c\nde");

    // Pasted back, a long line is cut again and reads as it did.
    QApplication::clipboard()->setText(QString(3 * Segment, QLatin1Char('z')));
    memo.paste();
    QCOMPARE(textOf(&memo), QString(Segment - 1, QLatin1Char('a')) +
                                QString(3 * Segment, QLatin1Char('z')) + "c\nde");
    QVERIFY(isSettled(&memo));
}

// Cut from the start of a line into the middle of a long one, with the keys and with the menu:
// the rest of that line is still a line of its own.
void TestLongLineMemo::cutFromALineStartKeepsTheLineBreak()
{
    for (const bool withMenu : {false, true}) {
        LongLineMemo memo;
        memo.setText(QStringLiteral("first\n") + QString(Segment, QLatin1Char('a')) +
                     QStringLiteral("bc"));
        placeCursor(&memo, 6);
        QTextCursor cursor = memo.textCursor();
        cursor.setPosition(memo.document()->lastBlock().position() + 1, QTextCursor::KeepAnchor);
        memo.setTextCursor(cursor);
        if (withMenu) {
            QTimer::singleShot(0, &memo, [] {
                auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                QVERIFY(menu);
                menu->findChild<QAction *>(QStringLiteral("edit-cut"))->trigger();
                menu->close();
            });
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                    memo.viewport()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(memo.viewport(), &event);
        } else {
            QTest::keyClick(&memo, Qt::Key_X, Qt::ControlModifier);
        }
        QCOMPARE(QApplication::clipboard()->text(), QString(Segment, QLatin1Char('a')) + "b");
        QCOMPARE(textOf(&memo), QStringLiteral("first\nc"));
        memo.undo();
        QCOMPARE(textOf(&memo),
                 QStringLiteral("first\n") + QString(Segment, QLatin1Char('a')) + "bc");
    }
}

// Keys, pastes and deletions at random places, many of them next to a cut, done to the memo
// and to a plain string side by side; then undo takes the memo back to its start, and redo
// forward to its end.
void TestLongLineMemo::randomEditingMatchesThePlainText()
{
    QRandomGenerator random(1214);
    for (int round = 0; round < 20; ++round) {
        LongLineMemo memo;
        QString model = randomText(random, 4000);
        memo.setText(model);
        const QString start = textOf(&memo);
        QCOMPARE(start, model);

        for (int step = 0; step < 60; ++step) {
            // Half the time next to a cut or a line break, where mistakes would be.
            int position = random.bounded(int(model.size()) + 1);
            if (random.bounded(2) == 0) {
                QList<int> edges;
                int at = 0;
                for (QTextBlock block = memo.document()->begin(); block.isValid();
                     block = block.next()) {
                    if (block != memo.document()->begin())
                        at += continuesLine(block) ? 0 : 1;
                    edges.append(at);
                    at += block.length() - 1;
                }
                position =
                    qBound(0, edges[random.bounded(int(edges.size()))] + random.bounded(-1, 2),
                           int(model.size()));
            }
            placeCursor(&memo, position, random.bounded(2) ? Side::AfterCut : Side::BeforeCut);
            switch (random.bounded(7)) {
            case 0: {
                const QString typed =
                    random.bounded(2) ? QStringLiteral("Жx") : QStringLiteral("a b");
                typeText(&memo, typed);
                model.insert(position, typed);
                position += int(typed.size());
                break;
            }
            case 1:
                QTest::keyClick(&memo, Qt::Key_Return);
                model.insert(position++, QLatin1Char('\n'));
                break;
            case 2:
                QTest::keyClick(&memo, Qt::Key_Backspace);
                if (position > 0)
                    model.remove(--position, 1);
                break;
            case 3:
                QTest::keyClick(&memo, Qt::Key_Delete);
                model.remove(position, 1);
                break;
            case 4: {
                const bool right = random.bounded(2);
                QTest::keyClick(&memo, right ? Qt::Key_Right : Qt::Key_Left);
                position = qBound(0, position + (right ? 1 : -1), int(model.size()));
                break;
            }
            case 5: {
                const QString pasted = randomText(random, random.bounded(1, 2500));
                QApplication::clipboard()->setText(pasted);
                memo.paste();
                model.insert(position, pasted);
                position += int(pasted.size());
                break;
            }
            case 6: {
                const int count = qMin(position, random.bounded(1, 1500));
                for (int i = 0; i < count; ++i)
                    QTest::keyClick(&memo, Qt::Key_Left, Qt::ShiftModifier);
                QTest::keyClick(&memo, Qt::Key_Backspace);
                model.remove(position - count, count);
                position -= count;
                break;
            }
            }
            QCOMPARE(textOf(&memo), model);
            QCOMPARE(textPosition(&memo), position);
            QVERIFY(isSettled(&memo));
        }

        while (memo.document()->isUndoAvailable())
            memo.undo();
        QCOMPARE(textOf(&memo), start);
        while (memo.document()->isRedoAvailable())
            memo.redo();
        QCOMPARE(textOf(&memo), model);
    }
}

TEST_MAIN(TestLongLineMemo, Widgets)
#include "tst_longlinememo.moc"

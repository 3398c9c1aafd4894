// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/LongLineMemo.h"

#include "controls/ChunkedTextFill.h"
#include "controls/MemoText.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace tovrell::gui {

namespace {

QTextBlockFormat marked(QTextBlockFormat format, bool continues)
{
    if (continues)
        format.setProperty(ContinuesLineProperty, true);
    else
        format.clearProperty(ContinuesLineProperty);
    return format;
}

// Where a block longer than the segment length is cut: after the last space in the last
// quarter of a segment, so that the cut falls where the line would wrap anyway, else at the
// segment length, never between the two halves of a character beyond the first plane.
int cutPlace(QStringView text)
{
    const int limit = LongLineMemo::SegmentLength;
    for (int at = limit; at > limit * 3 / 4; --at) {
        if (text[at - 1] == QLatin1Char(' '))
            return at;
    }
    return text[limit - 1].isHighSurrogate() ? limit - 1 : limit;
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
}

// The text's lines, separated by CR LF, LF, CR or a paragraph separator.
QList<QStringView> linesOf(QStringView text)
{
    QList<QStringView> lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (!isLineBreak(text[at]))
            continue;
        lines.append(text.sliced(start, at - start));
        if (text[at] == QLatin1Char('\r') && at + 1 < text.size() &&
            text[at + 1] == QLatin1Char('\n'))
            ++at;
        start = at + 1;
    }
    lines.append(text.sliced(start));
    return lines;
}

// Whether the cursor stands at a cut inside a word, on either side of it.
bool atCutInWord(const QTextCursor &cursor)
{
    QTextBlock after;
    if (cursor.atBlockStart())
        after = cursor.block();
    else if (cursor.atBlockEnd())
        after = cursor.block().next();
    if (!continuesLine(after))
        return false;
    const QString before = after.previous().text();
    const QString text = after.text();
    return !before.isEmpty() && !text.isEmpty() && before.back().isLetterOrNumber() &&
           text.front().isLetterOrNumber();
}

// From a cut inside a word, on over every block the word fills whole, to the cut in front of
// the block where the word ends (forward) or starts (backward). The text edit's own word step
// lays out each block it passes, and so does every move of a cursor; for a word of hundreds of
// thousands of characters that held the window for a quarter of a second. This reads only the
// blocks' text and moves the cursor once.
void crossBlocksInsideWord(QTextCursor &cursor, bool forward, QTextCursor::MoveMode mode)
{
    if (!atCutInWord(cursor))
        return;
    const auto isWordCharacter = [](QChar character) { return character.isLetterOrNumber(); };
    QTextBlock into = forward
                          ? (cursor.atBlockStart() ? cursor.block() : cursor.block().next())
                          : (cursor.atBlockStart() ? cursor.block().previous() : cursor.block());
    QTextBlock crossed;
    for (;;) {
        const QString text = into.text();
        if (text.isEmpty() || !std::all_of(text.cbegin(), text.cend(), isWordCharacter))
            break;
        // The word goes on past the cut on the far side of `into` when the line does, into a
        // letter or digit.
        const QTextBlock beyond = forward ? into.next() : into.previous();
        const QString beyondText = beyond.text();
        const bool wordGoesOn =
            continuesLine(forward ? beyond : into) && !beyondText.isEmpty() &&
            (forward ? beyondText.front() : beyondText.back()).isLetterOrNumber();
        if (!wordGoesOn)
            break;
        crossed = into;
        into = beyond;
    }
    if (crossed.isValid())
        cursor.setPosition(forward ? crossed.position() + crossed.length() - 1 : crossed.position(),
                           mode);
}

bool isWordKey(const QKeyEvent *event)
{
    for (const QKeySequence::StandardKey key :
         {QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord,
          QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord,
          QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord}) {
        if (event->matches(key))
            return true;
    }
    return false;
}

// Removing text from the start of a block on into a later one leaves the block there the
// format of that later one: a line would lose its start, or a cut become a line break. This
// remembers how the block at the start of a selection begins, to put it back after an edit.
class LineStartKeeper
{
public:
    explicit LineStartKeeper(const QTextCursor &cursor)
        : m_document(cursor.document()), m_start(cursor.selectionStart())
    {
        const QTextBlock block = m_document->findBlock(m_start);
        m_joins = cursor.hasSelection() && block.position() == m_start &&
                  m_document->findBlock(cursor.selectionEnd()) != block;
        m_continues = continuesLine(block);
    }

    // Puts the start back, as part of the edit just made.
    void restore() const
    {
        const QTextBlock block = m_document->findBlock(m_start);
        if (!m_joins || !block.isValid() || continuesLine(block) == m_continues)
            return;
        QTextCursor edit(block);
        edit.joinPreviousEditBlock();
        edit.setBlockFormat(marked(block.blockFormat(), m_continues));
        edit.endEditBlock();
    }

private:
    QTextDocument *m_document;
    int m_start;
    bool m_joins = false;
    bool m_continues = false;
};

} // namespace

LongLineMemo::LongLineMemo(QWidget *parent)
    : QPlainTextEdit(parent), m_fill(new ChunkedTextFill(this))
{
}

void LongLineMemo::setText(const QString &text)
{
    m_fill->setText(text);
}

void LongLineMemo::finishFill()
{
    m_fill->finish();
}

bool LongLineMemo::isFilling() const
{
    return m_fill->isFilling();
}

void LongLineMemo::appendText(QStringView text)
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    insertText(end, text);
}

void LongLineMemo::insertText(QTextCursor &cursor, QStringView text)
{
    cursor.beginEditBlock();
    const LineStartKeeper start(cursor);
    cursor.removeSelectedText();
    start.restore();
    const int from = cursor.position();
    const QList<QStringView> lines = linesOf(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A plain new block would take the format of the one it is cut from, and might
        // continue the line before it: every line break the user makes starts a line.
        if (i > 0)
            cursor.insertBlock(marked(cursor.blockFormat(), false));
        // A long line goes in cut already: no block of it is ever laid out whole.
        QStringView line = lines[i];
        while (line.size() > SegmentLength) {
            const int cut = cutPlace(line);
            cursor.insertText(line.first(cut).toString());
            cursor.insertBlock(marked(cursor.blockFormat(), true));
            line = line.sliced(cut);
        }
        cursor.insertText(line.toString());
    }
    settle(from, cursor.position());
    cursor.endEditBlock();
}

void LongLineMemo::settle(int from, int to)
{
    QTextCursor end(document());
    end.setPosition(to);
    QTextCursor edit(document());
    QTextBlock block = document()->findBlock(from);
    if (block.previous().isValid())
        block = block.previous();
    // Up to the block after the one `to` is in: the edit may have left that one continuing
    // an empty block.
    while (block.isValid() && block.previous().position() <= end.position()) {
        const QTextBlock previous = block.previous();
        if (continuesLine(block) && previous.isValid() &&
            (block.length() == 1 || previous.length() == 1)) {
            // Joined, the block starts as the one before did.
            const QTextBlockFormat start = previous.blockFormat();
            edit.setPosition(block.position() - 1);
            edit.deleteChar();
            block = document()->findBlock(edit.position());
            edit.setBlockFormat(start);
            continue;
        }
        if (block.length() - 1 > SegmentLength) {
            edit.setPosition(block.position() + cutPlace(block.text()));
            edit.insertBlock(marked(block.blockFormat(), true));
        }
        block = block.next();
    }
}

void LongLineMemo::settleAroundCursor()
{
    const QTextBlock block = textCursor().block();
    const bool needed =
        block.length() - 1 > SegmentLength ||
        (continuesLine(block) && (block.length() == 1 || block.previous().length() == 1)) ||
        (continuesLine(block.next()) && block.length() == 1);
    if (!needed)
        return;
    QTextCursor edit(document());
    // Part of the edit just made: one undo takes back both.
    edit.joinPreviousEditBlock();
    settle(block.position(), block.position() + block.length() - 1);
    edit.endEditBlock();
}

void LongLineMemo::editAsPlainMemo(const std::function<void()> &edit)
{
    const LineStartKeeper start(textCursor());
    edit();
    start.restore();
    settleAroundCursor();
}

bool LongLineMemo::deleteAcrossCut(QKeyEvent *event)
{
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return false;
    const QTextBlock block = cursor.block();
    if (event->matches(QKeySequence::Delete) && cursor.atBlockEnd() &&
        continuesLine(block.next())) {
        cursor.movePosition(QTextCursor::NextCharacter);
        cursor.deleteChar();
    } else if (event->key() == Qt::Key_Backspace &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) &&
               cursor.atBlockStart() && continuesLine(block)) {
        cursor.movePosition(QTextCursor::PreviousCharacter);
        cursor.deletePreviousChar();
    } else {
        return false;
    }
    setTextCursor(cursor);
    settleAroundCursor();
    return true;
}

void LongLineMemo::keyPressEvent(QKeyEvent *event)
{
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::InsertParagraphSeparator)) {
        QTextCursor cursor = textCursor();
        insertText(cursor, u"\n");
        setTextCursor(cursor);
        ensureCursorVisible();
        return;
    }
    if (deleteAcrossCut(event))
        return;
    if (isWordKey(event)) {
        moveByWord(event);
        return;
    }

    const int before = textCursor().position();
    editAsPlainMemo([this, event] { QPlainTextEdit::keyPressEvent(event); });
    // A step of one character that only crossed a cut moved nowhere in the text: it goes on
    // by one more.
    QTextCursor cursor = textCursor();
    const int after = cursor.position();
    const bool selects = event->matches(QKeySequence::SelectNextChar) ||
                         event->matches(QKeySequence::SelectPreviousChar);
    const bool forward = event->matches(QKeySequence::MoveToNextChar) ||
                         event->matches(QKeySequence::SelectNextChar);
    const bool backward = event->matches(QKeySequence::MoveToPreviousChar) ||
                          event->matches(QKeySequence::SelectPreviousChar);
    const QTextCursor::MoveMode mode = selects ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    if (forward && after == before + 1 && cursor.atBlockStart() && continuesLine(cursor.block()))
        cursor.movePosition(QTextCursor::NextCharacter, mode);
    else if (backward && after == before - 1 && cursor.atBlockEnd() &&
             continuesLine(cursor.block().next()))
        cursor.movePosition(QTextCursor::PreviousCharacter, mode);
    else
        return;
    setTextCursor(cursor);
}

// A word a cut runs through is one word: the key goes on past the cut.
void LongLineMemo::moveByWord(QKeyEvent *event)
{
    const bool deletesBack = event->matches(QKeySequence::DeleteStartOfWord);
    if (deletesBack || event->matches(QKeySequence::DeleteEndOfWord)) {
        // Deleting only a cut would merely join two blocks: the word is selected across its
        // cuts first, then deleted as one step to undo.
        QTextCursor cursor = textCursor();
        for (int before = -1;
             !cursor.hasSelection() || (atCutInWord(cursor) && cursor.position() != before);) {
            crossBlocksInsideWord(cursor, !deletesBack, QTextCursor::KeepAnchor);
            before = cursor.position();
            if (!cursor.movePosition(deletesBack ? QTextCursor::PreviousWord
                                                 : QTextCursor::NextWord,
                                     QTextCursor::KeepAnchor))
                break;
        }
        insertText(cursor, {});
        setTextCursor(cursor);
        return;
    }
    const bool forward = event->matches(QKeySequence::MoveToNextWord) ||
                         event->matches(QKeySequence::SelectNextWord);
    const bool selects = event->matches(QKeySequence::SelectNextWord) ||
                         event->matches(QKeySequence::SelectPreviousWord);
    for (int before = -1;
         textCursor().position() != before && (before < 0 || atCutInWord(textCursor()));) {
        QTextCursor cursor = textCursor();
        crossBlocksInsideWord(cursor, forward,
                              selects ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(cursor);
        before = textCursor().position();
        QPlainTextEdit::keyPressEvent(event);
    }
}

void LongLineMemo::inputMethodEvent(QInputMethodEvent *event)
{
    const QString committed = event->commitString();
    if (isReadOnly() || !std::any_of(committed.cbegin(), committed.cend(), isLineBreak)) {
        editAsPlainMemo([this, event] { QPlainTextEdit::inputMethodEvent(event); });
        return;
    }
    QTextCursor cursor = textCursor();
    insertText(cursor, committed);
    setTextCursor(cursor);
    event->accept();
}

void LongLineMemo::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source->hasText())
        return;
    QTextCursor cursor = textCursor();
    insertText(cursor, source->text());
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData *LongLineMemo::createMimeDataFromSelection() const
{
    auto *data = new QMimeData;
    const QTextCursor selection = textCursor();
    data->setText(memoTextBetween(document(), selection.selectionStart(), selection.selectionEnd(),
                                  QStringLiteral("\n")));
    return data;
}

// Text dragged within the memo is inserted at the drop, then removed from where it was.
void LongLineMemo::dropEvent(QDropEvent *event)
{
    editAsPlainMemo([this, event] { QPlainTextEdit::dropEvent(event); });
}

// The menu's Cut and Delete remove the selection, as the keys do.
void LongLineMemo::contextMenuEvent(QContextMenuEvent *event)
{
    const std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    editAsPlainMemo([&menu, event] { menu->exec(event->globalPos()); });
}

} // namespace tovrell::gui

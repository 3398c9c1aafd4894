// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ChunkedTextFill.h"

#include "controls/LongLineMemo.h"

#include <QTextDocument>

namespace tovrell::gui {

namespace {

// Large enough that the first piece fills the memo, small enough to set in a few milliseconds.
constexpr qsizetype FirstPieceSize = 64 * 1024;
// One piece from the event loop: some ten milliseconds of the memo's work, the window
// answering in between.
constexpr qsizetype LaterPieceSize = 128 * 1024;

} // namespace

ChunkedTextFill::ChunkedTextFill(LongLineMemo *memo) : QObject(memo), m_memo(memo)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] { appendPiece(LaterPieceSize); });
}

void ChunkedTextFill::setText(const QString &text)
{
    m_timer.stop();
    m_text = text;
    m_next = 0;
    // Neither the old text nor the pieces become steps the user can undo: undo starts afresh
    // once the whole text is in.
    m_memo->document()->setUndoRedoEnabled(false);
    m_memo->clear();
    appendPiece(FirstPieceSize);
    if (isFilling())
        m_timer.start();
}

void ChunkedTextFill::finish()
{
    if (isFilling())
        appendPiece(m_text.size());
}

QStringView ChunkedTextFill::nextPiece(qsizetype size)
{
    const qsizetype start = m_next;
    qsizetype end = m_text.size();
    if (end - start > size) {
        // Within a long line, a piece may end anywhere but inside a character.
        const qsizetype lineEnd = m_text.indexOf(QLatin1Char('\n'), start + size);
        end = lineEnd >= 0 && lineEnd - start < 2 * size ? lineEnd + 1 : start + size;
        if (m_text[end - 1].isHighSurrogate())
            --end;
        else if (m_text[end - 1] == QLatin1Char('\r') && m_text[end] == QLatin1Char('\n'))
            ++end; // one line break, not two
    }
    m_next = end;
    return QStringView(m_text).sliced(start, end - start);
}

void ChunkedTextFill::appendPiece(qsizetype size)
{
    m_memo->appendText(nextPiece(size));
    if (!isFilling())
        endFill();
}

// Also ends a fill that a short text replaced before it was done, whose undo was still off.
void ChunkedTextFill::endFill()
{
    m_timer.stop();
    m_text.clear();
    m_next = 0;
    m_memo->document()->setUndoRedoEnabled(true);
}

} // namespace tovrell::gui

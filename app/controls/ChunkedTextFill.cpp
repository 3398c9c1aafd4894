// SPDX-License-Identifier: GPL-3.0-or-later
#include "controls/ChunkedTextFill.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace tovrell::gui {

namespace {

// Large enough that the first piece fills the memo, small enough to set in a few milliseconds.
constexpr qsizetype FirstPieceSize = 64 * 1024;
// One piece from the event loop: a few tens of milliseconds of the memo's work.
constexpr qsizetype LaterPieceSize = 256 * 1024;

} // namespace

ChunkedTextFill::ChunkedTextFill(QPlainTextEdit *memo) : QObject(memo), m_memo(memo)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, [this] { appendPiece(LaterPieceSize); });
}

void ChunkedTextFill::setText(const QString &text)
{
    m_timer.stop();
    m_text = text;
    m_next = 0;
    m_memo->setPlainText(nextPiece(FirstPieceSize).toString());
    if (isFilling()) {
        // Appending must not become a step the user can undo; undo starts afresh at the end.
        m_memo->document()->setUndoRedoEnabled(false);
        m_timer.start();
    } else {
        endFill();
    }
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
        const qsizetype lineEnd = m_text.indexOf(QLatin1Char('\n'), start + size);
        if (lineEnd >= 0)
            end = lineEnd + 1;
    }
    m_next = end;
    return QStringView(m_text).sliced(start, end - start);
}

void ChunkedTextFill::appendPiece(qsizetype size)
{
    QTextCursor end(m_memo->document());
    end.movePosition(QTextCursor::End);
    end.insertText(nextPiece(size).toString());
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

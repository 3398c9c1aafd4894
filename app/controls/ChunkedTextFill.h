// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace tovrell::gui {

class LongLineMemo;

// Puts a text into a memo a piece at a time: the first piece at once, the rest from the event
// loop, each piece ending at a line break where one is near. A memo builds its blocks and lays
// out what shows for every piece, which for a text of many megabytes takes most of a second;
// this way the top of the text shows at once and the window stays responsive while the rest
// arrives.
class ChunkedTextFill : public QObject
{
    Q_OBJECT

public:
    explicit ChunkedTextFill(LongLineMemo *memo);

    // Replaces the memo's text with `text`, abandoning what is left of an earlier fill.
    void setText(const QString &text);

    // True while part of the text has not yet reached the memo.
    bool isFilling() const { return m_next < m_text.size(); }

    // Puts what is left of the text into the memo at once, so that the memo holds the whole
    // text, with the user's edits, before anything reads it.
    void finish();

private:
    // The next piece of the text from m_next: up to the first line break after `size`
    // characters, or `size` characters where no break comes soon after.
    QStringView nextPiece(qsizetype size);
    // Appends the next piece of about `size` characters.
    void appendPiece(qsizetype size);
    // Ends the fill: the memo holds the whole text and can be undone again from here on.
    void endFill();

    LongLineMemo *m_memo;
    QTimer m_timer;
    QString m_text;
    qsizetype m_next = 0;
};

} // namespace tovrell::gui

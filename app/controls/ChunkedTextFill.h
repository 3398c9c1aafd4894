// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QPlainTextEdit;

namespace tovrell::gui {

// Puts a text into a plain-text memo a piece at a time: the first piece at once, the rest from
// the event loop, each piece ending at a line break. A plain-text memo builds one text block
// per line, which for a page of many megabytes takes most of a second; this way the top of
// the text shows at once and the window stays responsive while the rest arrives.
class ChunkedTextFill : public QObject
{
    Q_OBJECT

public:
    explicit ChunkedTextFill(QPlainTextEdit *memo);

    // Replaces the memo's text with `text`, abandoning what is left of an earlier fill.
    void setText(const QString &text);

    // True while part of the text has not yet reached the memo.
    bool isFilling() const { return m_next < m_text.size(); }

    // Puts what is left of the text into the memo at once, so that the memo holds the whole
    // text, with the user's edits, before anything reads it.
    void finish();

private:
    // The rest of the text from m_next up to a line break at about `size` characters.
    QStringView nextPiece(qsizetype size);
    // Appends the next piece of about `size` characters.
    void appendPiece(qsizetype size);
    // Ends the fill: the memo holds the whole text and can be undone again from here on.
    void endFill();

    QPlainTextEdit *m_memo;
    QTimer m_timer;
    QString m_text;
    qsizetype m_next = 0;
};

} // namespace tovrell::gui

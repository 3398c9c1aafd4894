// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>
#include <functional>

class QTextCursor;

namespace tovrell::gui {

class ChunkedTextFill;

// A plain-text memo that stays quick whatever the length of its lines. A plain-text memo lays
// out a whole line (a block) whenever it changes, and wraps a line of one long word by trying
// every place in it: for a line of hundreds of thousands of characters that holds the window
// for seconds. Here a line longer than SegmentLength is cut into blocks of about that length
// that continue one another (see MemoText.h); the cuts are invisible to everything that reads
// the text, copies it or moves through it, and typing, pasting and deleting keep them in place.
class LongLineMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    // Long enough for any ordinary line to stay one block, short enough to lay out at once.
    static constexpr int SegmentLength = 1000;

    explicit LongLineMemo(QWidget *parent = nullptr);

    // Replaces the text, a large one a piece at a time from the event loop (see ChunkedTextFill).
    void setText(const QString &text);
    // Puts what is left of such a text into the memo at once.
    void finishFill();
    bool isFilling() const;

    // Appends `text` (line breaks as CR LF, LF or CR; a CR LF is not to be split between two
    // calls) after the last character.
    void appendText(QStringView text);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    void dropEvent(QDropEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Puts `text` in place of the cursor's selection, its line breaks as new lines.
    void insertText(QTextCursor &cursor, QStringView text);
    // Cuts the blocks from `from` to `to` that have grown too long, and joins a continuing
    // block that has become empty, or follows an empty one, to the block before it.
    void settle(int from, int to);
    // Settles the blocks around the cursor after an edit the memo made itself, as part of it.
    void settleAroundCursor();
    // Lets the plain memo do `edit`, then keeps the line start the selection began at and
    // settles the blocks around the cursor.
    void editAsPlainMemo(const std::function<void()> &edit);
    // Deletes the character on the other side of a cut, where a plain memo would delete
    // only the cut; true when it did.
    bool deleteAcrossCut(QKeyEvent *event);
    // Moves, selects or deletes by words for `event`, going on past cuts inside a word.
    void moveByWord(QKeyEvent *event);

    ChunkedTextFill *m_fill;
};

} // namespace tovrell::gui

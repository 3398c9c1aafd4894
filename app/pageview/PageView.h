// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/TextEncoding.h"
#include "pageview/PageLayout.h"

#include <QAbstractScrollArea>
#include <memory>

class QIODevice;

namespace tovrell::gui {

class PageCopy;
class PageSource;

// A read-only view of a whole page, however large and however long its lines: it reads and
// lays out only what is on screen (see PageSource and PageLayout), wraps lines to its width
// like a memo, scrolls by wheel, scroll bar and keys, and lets the user select with the mouse
// or Shift and the arrow keys and copy the selection, while the window goes on answering. Line
// breaks are copied as they stand in the page (CR LF stays CR LF), so a copy of the whole page is
// the page's text exactly. The scroll bar counts bytes, not lines: the page's lines are never
// counted, since that would mean reading all of it.
class PageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit PageView(QWidget *parent = nullptr);
    ~PageView() override;

    // Shows the page on `device` (open for reading, able to seek) from its top.
    void setPage(std::unique_ptr<QIODevice> device, const tovrell::TextEncoding &encoding);
    // Shows nothing and lets the device go.
    void clear();

    QString selectedText() const;
    void selectAll();
    // Copies the selection to the clipboard, a large one from the event loop (see PageCopy).
    void copy();
    // True from copy() until the clipboard holds the copy.
    bool isCopying() const { return m_copy != nullptr; }

signals:
    // The clipboard holds what copy() copied.
    void copied();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Wraps the page to the current font and width again, keeping the same text on top.
    void relayout();
    qreal textWidth() const;
    void scrollToLine(PageLine top);
    void scrollByLines(int count);
    void onScrollBarAction(int action);
    void syncScrollBar();
    int scrollValueOf(const PageLine &line);
    int visibleLines() const;

    bool moveByKey(QKeyEvent *event);
    void moveCursor(qint64 position, bool keepAnchor);
    void ensureCursorVisible();
    qint64 positionAt(const QPoint &point);

    std::unique_ptr<PageSource> m_source;
    std::unique_ptr<PageCopy> m_copy; // the copy under way; it reads m_source
    std::unique_ptr<PageLayout> m_layout;
    PageLine m_top;           // the first line on screen
    PageLine m_lastTop;       // the first line on screen when the page's end is at the bottom
    qint64 m_scrollScale = 1; // bytes per scroll bar step, for pages beyond the bar's range
    qint64 m_cursor = 0;      // the caret and the other end of the selection, as page bytes
    qint64 m_anchor = 0;
    qreal m_goalX = -1; // where Up and Down aim, kept while they repeat
    int m_wheelAngle = 0;
};

} // namespace tovrell::gui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "pageview/PageView.h"

#include "pageview/PageCopy.h"
#include "pageview/PageSource.h"

#include <QApplication>
#include <QIODevice>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <cmath>
#include <limits>

namespace tovrell::gui {

namespace {

// The space between the frame and the text, as in a memo.
constexpr qreal Margin = 4;

} // namespace

PageView::PageView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // Bar actions go through onScrollBarAction so arrows and page clicks move by laid-out lines
    // rather than the bar's own steps.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            &PageView::onScrollBarAction);
}

PageView::~PageView() = default;

void PageView::setPage(std::unique_ptr<QIODevice> device, const tovrell::TextEncoding &encoding)
{
    // Clearing first drops any copy in progress, which refers to the old source, before that
    // source is replaced.
    clear();
    m_source = std::make_unique<PageSource>(std::move(device), encoding);
    // The layout refers to the source, so it is made after it and, in clear(), dropped before it.
    m_layout = std::make_unique<PageLayout>(*m_source);
    m_layout->setFont(font());
    m_layout->setWidth(textWidth());
    relayout();
}

void PageView::clear()
{
    // The copy and the layout both refer to the source, so they go before it.
    m_copy.reset();
    viewport()->setCursor(Qt::IBeamCursor);
    m_layout.reset();
    m_source.reset();
    m_top = m_lastTop = PageLine{};
    m_cursor = m_anchor = 0;
    // A negative goal means no column is remembered for Up and Down.
    m_goalX = -1;
    verticalScrollBar()->setRange(0, 0);
    viewport()->update();
}

QString PageView::selectedText() const
{
    if (!m_source)
        return {};
    // Reads the whole selection at once, unlike copy(), which spreads the work over the event
    // loop.
    return m_source->text(qMin(m_anchor, m_cursor), qMax(m_anchor, m_cursor));
}

void PageView::selectAll()
{
    if (!m_source)
        return;
    m_anchor = 0;
    m_cursor = m_source->size();
    viewport()->update();
}

void PageView::copy()
{
    if (m_anchor == m_cursor)
        return;
    // Replacing m_copy deletes a copy still in progress, abandoning it.
    m_copy =
        std::make_unique<PageCopy>(*m_source, qMin(m_anchor, m_cursor), qMax(m_anchor, m_cursor));
    connect(m_copy.get(), &PageCopy::finished, this, [this] {
        viewport()->setCursor(Qt::IBeamCursor);
        // finished is emitted from inside the copy's own continueCopy(), so it is released and
        // deleted later rather than destroyed while it runs.
        m_copy.release()->deleteLater();
        emit copied();
    });
    m_copy->start();
    // start() may finish at once; the handler has then already released m_copy and no busy cursor
    // is shown.
    if (m_copy)
        viewport()->setCursor(Qt::BusyCursor);
}

int PageView::visibleLines() const
{
    if (!m_layout || m_layout->lineHeight() <= 0)
        return 1;
    // Whole lines below the top margin: a 404 pixel viewport with 20 pixel lines gives (404 − 4) /
    // 20 = 20.
    return qMax(1, int((viewport()->height() - Margin) / m_layout->lineHeight()));
}

qreal PageView::textWidth() const
{
    return qMax(qreal(1), viewport()->width() - 2 * Margin);
}

void PageView::relayout()
{
    if (!m_layout)
        return;
    // Line numbers change with a new wrap, so the top is kept as the byte it starts at and found
    // again afterwards.
    const qint64 topPosition = m_layout->lineStart(m_top);
    m_layout->setFont(font());
    m_layout->setWidth(textWidth());
    // m_lastTop is the highest top that still shows the page's last line at the bottom of the
    // view.
    m_lastTop = m_layout->moved(m_layout->lastLine(), 1 - visibleLines());
    // The bar holds ints while positions are qint64 bytes, so values are divided by this scale:
    // 5,000,000,000 bytes give 1 + 2 = 3.
    m_scrollScale = 1 + m_source->size() / std::numeric_limits<int>::max();
    scrollToLine(m_layout->lineOf(topPosition));
}

int PageView::scrollValueOf(const PageLine &line)
{
    return int(m_layout->lineStart(line) / m_scrollScale);
}

void PageView::syncScrollBar()
{
    QScrollBar *bar = verticalScrollBar();
    const int top = scrollValueOf(m_top);
    const int pageEnd = scrollValueOf(m_layout->moved(m_top, visibleLines()));
    bar->setRange(0, scrollValueOf(m_lastTop));
    // The page step is the bytes one screen shows, scaled, and at least 1.
    bar->setPageStep(qMax(1, pageEnd - top));
    bar->setValue(top); // scrollContentsBy() finds m_top already there
}

void PageView::scrollToLine(PageLine top)
{
    // Compared by first byte; a top past m_lastTop would leave blank space below the page's end.
    if (m_layout->lineStart(top) > m_layout->lineStart(m_lastTop))
        top = m_lastTop;
    m_top = top;
    syncScrollBar();
    viewport()->update();
}

void PageView::scrollByLines(int count)
{
    if (m_layout)
        scrollToLine(m_layout->moved(m_top, count));
}

// The bar's arrows and the clicks beside its handle move by lines and screens, as the keys do.
void PageView::onScrollBarAction(int action)
{
    if (!m_layout)
        return;
    // actionTriggered comes before the bar applies the action; setting the slider position
    // afterwards replaces the bar's own step. A page keeps one line of the previous screen in
    // view.
    int lines = 0;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        lines = 1;
        break;
    case QAbstractSlider::SliderSingleStepSub:
        lines = -1;
        break;
    case QAbstractSlider::SliderPageStepAdd:
        lines = visibleLines() - 1;
        break;
    case QAbstractSlider::SliderPageStepSub:
        lines = 1 - visibleLines();
        break;
    default:
        // Slider moves and drags are left to scrollContentsBy().
        return;
    }
    scrollByLines(lines);
    verticalScrollBar()->setSliderPosition(scrollValueOf(m_top));
}

// The handle dragged or set: the line that holds the byte the bar stands for comes on top.
// The handle stays where it was put rather than jumping back to that line's first byte.
void PageView::scrollContentsBy(int, int)
{
    if (!m_layout)
        return;
    const int value = verticalScrollBar()->value();
    // A value equal to the top's own value came from syncScrollBar().
    if (value == scrollValueOf(m_top))
        return;
    // At the maximum the top is exactly m_lastTop, since lineOf() of a scaled-down value may land
    // on an earlier line.
    if (value >= verticalScrollBar()->maximum())
        m_top = m_lastTop;
    else
        m_top = m_layout->lineOf(value * m_scrollScale);
    viewport()->update();
}

void PageView::paintEvent(QPaintEvent *event)
{
    if (!m_layout)
        return;
    QPainter painter(viewport());
    // The margin above the top line stays clear of the line before it.
    painter.setClipRect(viewport()->rect().adjusted(0, int(Margin), 0, 0));
    const qint64 selectionStart = qMin(m_anchor, m_cursor);
    const qint64 selectionEnd = qMax(m_anchor, m_cursor);
    const tovrell::TextEncoding &encoding = m_source->encoding();
    const qint64 cursorSegment = m_layout->segmentAt(m_cursor)->segment.start;
    QTextCharFormat selected;
    selected.setBackground(palette().brush(QPalette::Highlight));
    selected.setForeground(palette().brush(QPalette::HighlightedText));

    PageLine line = m_top;
    qreal y = Margin - line.number * m_layout->lineHeight();
    while (y < viewport()->height()) {
        const auto laid = m_layout->segmentAt(line.segmentStart);
        const PageSegment &segment = laid->segment;
        QList<QTextLayout::FormatRange> selections;
        // The selection is clipped to this segment and turned into text indexes; bytes of the line
        // break map to the text's end.
        if (selectionStart < segment.end && selectionEnd > segment.start) {
            const qsizetype from = laid->textIndexOf(qMax(selectionStart, segment.start), encoding);
            const qsizetype to = laid->textIndexOf(qMin(selectionEnd, segment.end), encoding);
            selections.append({int(from), int(to - from), selected});
        }
        const QPointF origin(Margin, y);
        laid->layout.draw(&painter, origin, selections, event->rect());
        // The caret is drawn only with focus and only in the segment holding m_cursor.
        if (hasFocus() && segment.start == cursorSegment)
            laid->layout.drawCursor(&painter, origin, int(laid->textIndexOf(m_cursor, encoding)));

        const int lineCount = laid->layout.lineCount();
        y += lineCount * m_layout->lineHeight(); // `y` is where the segment's first line goes
        // The segment's last line leads to the next segment's first, so the loop walks whole
        // segments until the viewport is filled or the page ends.
        const auto next = m_layout->nextLine(PageLine{segment.start, lineCount - 1});
        if (!next)
            break;
        line = *next;
    }
}

void PageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new width changes the wrap and the number of visible lines.
    relayout();
}

void PageView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        relayout();
}

void PageView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Repaints so the caret, drawn only with focus, appears; focusOutEvent repaints to hide it.
    viewport()->update();
}

void PageView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void PageView::keyPressEvent(QKeyEvent *event)
{
    // Select All and Copy come before the page check; other keys go to moveByKey() and, when
    // unused, to the scroll area.
    if (event->matches(QKeySequence::SelectAll))
        selectAll();
    else if (event->matches(QKeySequence::Copy))
        copy();
    else if (!m_layout || !moveByKey(event))
        QAbstractScrollArea::keyPressEvent(event);
}

// The caret keys of a memo; with Shift they stretch the selection.
bool PageView::moveByKey(QKeyEvent *event)
{
    const bool keepAnchor = event->modifiers() & Qt::ShiftModifier;
    const bool control = event->modifiers() & Qt::ControlModifier;
    // The caret's line is found before any move, so each case measures from where the caret was.
    const PageLine cursorLine = m_layout->lineOf(m_cursor);
    // moveCursor() forgets the goal column, so it is saved and put back: Up from x 120 onto a
    // short line and Up again returns to x 120 on a long line.
    const auto vertical = [&](int lines) {
        if (m_goalX < 0)
            m_goalX = m_layout->xOf(m_cursor);
        const qreal goalX = m_goalX;
        moveCursor(m_layout->positionAt(m_layout->moved(cursorLine, lines), goalX), keepAnchor);
        m_goalX = goalX;
    };
    switch (event->key()) {
    case Qt::Key_Left:
        moveCursor(m_layout->previousPosition(m_cursor), keepAnchor);
        return true;
    case Qt::Key_Right:
        moveCursor(m_layout->nextPosition(m_cursor), keepAnchor);
        return true;
    case Qt::Key_Up:
        vertical(-1);
        return true;
    case Qt::Key_Down:
        vertical(1);
        return true;
    case Qt::Key_PageUp:
        // The view scrolls a screen first, then the caret moves as many lines, so it keeps its row
        // when both go the full distance.
        scrollByLines(1 - visibleLines());
        vertical(1 - visibleLines());
        return true;
    case Qt::Key_PageDown:
        scrollByLines(visibleLines() - 1);
        vertical(visibleLines() - 1);
        return true;
    case Qt::Key_Home:
        moveCursor(control ? 0 : m_layout->lineStart(cursorLine), keepAnchor);
        return true;
    case Qt::Key_End:
        moveCursor(control ? m_source->size() : m_layout->lineEndPosition(cursorLine), keepAnchor);
        return true;
    default:
        return false;
    }
}

void PageView::moveCursor(qint64 position, bool keepAnchor)
{
    m_cursor = position;
    // Without Shift the anchor follows the caret and the selection is empty.
    if (!keepAnchor)
        m_anchor = position;
    m_goalX = -1;
    ensureCursorVisible();
    viewport()->update();
}

void PageView::ensureCursorVisible()
{
    const PageLine line = m_layout->lineOf(m_cursor);
    const qint64 lineStart = m_layout->lineStart(line);
    // A caret above the view brings its line to the top; one below the last visible line makes its
    // line the bottom one.
    if (lineStart < m_layout->lineStart(m_top)) {
        scrollToLine(line);
        return;
    }
    const PageLine bottom = m_layout->moved(m_top, visibleLines() - 1);
    if (lineStart > m_layout->lineStart(bottom))
        scrollToLine(m_layout->moved(line, 1 - visibleLines()));
}

qint64 PageView::positionAt(const QPoint &point)
{
    // y 50 with 20 pixel lines gives floor(46 / 20) = 2, two lines below m_top; a y above the
    // margin gives a negative row.
    const int row = int(std::floor((point.y() - Margin) / m_layout->lineHeight()));
    return m_layout->positionAt(m_layout->moved(m_top, row), point.x() - Margin);
}

void PageView::mousePressEvent(QMouseEvent *event)
{
    if (!m_layout || event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    moveCursor(positionAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

// Dragging past the top or bottom edge scrolls a line for each move.
void PageView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_layout || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    if (point.y() < 0)
        scrollByLines(-1);
    else if (point.y() >= viewport()->height())
        scrollByLines(1);
    // The point is clamped into the viewport, so dragging beyond an edge puts the caret on the top
    // or bottom row.
    const QPoint inside(point.x(), qBound(0, point.y(), viewport()->height() - 1));
    moveCursor(positionAt(inside), true);
}

void PageView::mouseReleaseEvent(QMouseEvent *event)
{
    // Only the left button's release is taken, and only with a page shown.
    event->setAccepted(m_layout && event->button() == Qt::LeftButton);
}

void PageView::wheelEvent(QWheelEvent *event)
{
    if (!m_layout)
        return;
    // A touchpad turns the wheel in small parts; they add up to whole steps.
    m_wheelAngle += event->angleDelta().y();
    // One step is DefaultDeltasPerStep (120) units, so 40, 40 and 40 from a touchpad make one; the
    // remainder keeps its sign for the next event.
    const int steps = m_wheelAngle / QWheelEvent::DefaultDeltasPerStep;
    m_wheelAngle %= QWheelEvent::DefaultDeltasPerStep;
    // Turning away from the user gives a positive angle and scrolls up, hence the minus.
    scrollByLines(-steps * QApplication::wheelScrollLines());
    event->accept();
}

} // namespace tovrell::gui

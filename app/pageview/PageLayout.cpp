// SPDX-License-Identifier: GPL-3.0-or-later
#include "pageview/PageLayout.h"

#include <QFontMetricsF>
#include <QTextOption>

namespace tovrell::gui {

namespace {

// Laid-out segments kept before the oldest are dropped: many screens' worth of long lines.
constexpr std::size_t KeptSegments = 64;

} // namespace

qint64 LaidSegment::positionOf(qsizetype textIndex, const tovrell::TextEncoding &encoding) const
{
    return segment.start + encoding.codec().byteIndexOf(segment.bytes, textIndex);
}

qsizetype LaidSegment::textIndexOf(qint64 position, const tovrell::TextEncoding &encoding) const
{
    // The codec counts over the segment's bytes, line break included, so a byte of the break can
    // map past the chopped text; qMin pulls it back to the text's end. For "ab\r\n" starting at
    // 100, byte 103 maps to index 2 when the codec counts one character per ASCII byte.
    return qMin(text.size(), encoding.codec().textIndexOf(segment.bytes, position - segment.start));
}

PageLayout::PageLayout(const PageSource &source) : m_source(source) {}

void PageLayout::setFont(const QFont &font)
{
    // The line height check makes the first call measure the font even when it equals the default
    // m_font; after that an unchanged font keeps the laid-out segments.
    if (font == m_font && m_lineHeight > 0)
        return;
    m_font = font;
    m_lineHeight = QFontMetricsF(font).lineSpacing();
    // Every kept layout was wrapped with the old font, so none can be reused.
    m_segments.clear();
}

void PageLayout::setWidth(qreal width)
{
    if (width == m_width)
        return;
    m_width = width;
    m_segments.clear();
}

void PageLayout::lay(LaidSegment &laid) const
{
    // A word wider than the line is broken anywhere rather than overflowing.
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    laid.layout.setText(laid.text);
    laid.layout.setFont(m_font);
    laid.layout.setTextOption(option);
    laid.layout.setCacheEnabled(true);
    laid.layout.beginLayout();
    for (int number = 0;; ++number) {
        QTextLine line = laid.layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(m_width);
        // Lines sit on a fixed grid of number × line height, which lets the view turn a y
        // coordinate into a row by dividing by lineHeight().
        line.setPosition(QPointF(0, number * m_lineHeight));
    }
    laid.layout.endLayout();
}

std::shared_ptr<const LaidSegment> PageLayout::segmentAt(qint64 position)
{
    const qint64 size = m_source.size();
    position = qBound(qint64(0), position, size);
    // upper_bound finds the first kept segment starting after `position`; the one before it is the
    // only candidate, checked below.
    auto after = m_segments.upper_bound(position);
    if (after != m_segments.begin()) {
        const std::shared_ptr<const LaidSegment> &kept = std::prev(after)->second;
        const PageSegment &segment = kept->segment;
        // The page's end belongs to the empty segment after a final line break, or else to
        // the last segment.
        const bool holdsEnd = position == size && segment.end == size &&
                              (segment.start == size || segment.breakLength == 0);
        // Segments are half-open. For the page "ab" (size 2) position 2 is held by [0,2) through
        // holdsEnd; for "ab\n" (size 3) position 3 is not held by [0,3) and a new segment is laid.
        if (segment.start <= position && (position < segment.end || holdsEnd))
            return kept;
    }

    auto laid = std::make_shared<LaidSegment>();
    laid->segment = m_source.segmentAt(position);
    laid->text = m_source.encoding().decode(laid->segment.bytes);
    laid->text.chop(laid->segment.breakLength); // CR and LF are one character each
    lay(*laid);
    // A full cache is emptied at once rather than trimmed; a caller still holding a returned
    // shared_ptr keeps its segment alive.
    if (m_segments.size() >= KeptSegments)
        m_segments.clear();
    m_segments[laid->segment.start] = laid;
    return laid;
}

std::optional<qint64> PageLayout::nextSegmentStart(const LaidSegment &laid) const
{
    const PageSegment &segment = laid.segment;
    // A next segment exists when bytes follow, or when this one ends the page with a line break.
    // For "ab\n" the segment [0,3) gives 3, the empty segment; for "ab" the segment [0,2) gives
    // nothing.
    if (segment.end < m_source.size() ||
        (segment.end == m_source.size() && segment.breakLength > 0))
        return segment.end;
    return std::nullopt;
}

// True when line `number` of the segment is wrapped or cut, not ended by a line break or the
// page's end: its end is then the same place as the start of the line after it.
bool PageLayout::continuesOnNextLine(const LaidSegment &laid, int number) const
{
    if (number + 1 < laid.layout.lineCount())
        return true;
    // The last wrapped line continues only when the segment was cut inside a long line and more of
    // the page follows.
    return laid.segment.breakLength == 0 && laid.segment.end < m_source.size();
}

std::optional<PageLine> PageLayout::nextLine(const PageLine &line)
{
    const auto laid = segmentAt(line.segmentStart);
    if (line.number + 1 < laid->layout.lineCount())
        return PageLine{line.segmentStart, line.number + 1};
    if (const auto next = nextSegmentStart(*laid))
        return PageLine{*next, 0};
    return std::nullopt;
}

std::optional<PageLine> PageLayout::previousLine(const PageLine &line)
{
    if (line.number > 0)
        return PageLine{line.segmentStart, line.number - 1};
    if (line.segmentStart == 0)
        return std::nullopt;
    const auto previous = segmentAt(line.segmentStart - 1);
    return PageLine{previous->segment.start, previous->layout.lineCount() - 1};
}

PageLine PageLayout::moved(PageLine line, int count)
{
    // Steps one line at a time, so the cost grows with count and each step may lay out a new
    // segment.
    for (; count > 0; --count) {
        const auto next = nextLine(line);
        if (!next)
            break;
        line = *next;
    }
    for (; count < 0; ++count) {
        const auto previous = previousLine(line);
        if (!previous)
            break;
        line = *previous;
    }
    return line;
}

PageLine PageLayout::lastLine()
{
    const auto laid = segmentAt(m_source.size());
    return PageLine{laid->segment.start, laid->layout.lineCount() - 1};
}

PageLine PageLayout::lineOf(qint64 position)
{
    const auto laid = segmentAt(position);
    const qsizetype index = laid->textIndexOf(position, m_source.encoding());
    int number = 0;
    while (number + 1 < laid->layout.lineCount() &&
           laid->layout.lineAt(number + 1).textStart() <= index)
        ++number;
    return PageLine{laid->segment.start, number};
}

qint64 PageLayout::lineStart(const PageLine &line)
{
    const auto laid = segmentAt(line.segmentStart);
    return laid->positionOf(laid->layout.lineAt(line.number).textStart(), m_source.encoding());
}

qint64 PageLayout::positionAt(const PageLine &line, qreal x)
{
    const auto laid = segmentAt(line.segmentStart);
    const QTextLine textLine = laid->layout.lineAt(line.number);
    qsizetype index = textLine.xToCursor(x);
    // Past the end of a wrapped line is still on that line, not at the start of the next.
    const int lineEnd = textLine.textStart() + textLine.textLength();
    if (continuesOnNextLine(*laid, line.number) && index >= lineEnd)
        index = laid->layout.previousCursorPosition(lineEnd);
    return laid->positionOf(index, m_source.encoding());
}

qreal PageLayout::xOf(qint64 position)
{
    const PageLine line = lineOf(position);
    const auto laid = segmentAt(line.segmentStart);
    const int index = int(laid->textIndexOf(position, m_source.encoding()));
    return laid->layout.lineAt(line.number).cursorToX(index);
}

qint64 PageLayout::previousPosition(qint64 position)
{
    const auto laid = segmentAt(position);
    const qsizetype index = laid->textIndexOf(position, m_source.encoding());
    // Left moves by the layout's cursor positions, not bytes, so a multi-byte character is one
    // step.
    if (index > 0)
        return laid->positionOf(laid->layout.previousCursorPosition(int(index)),
                                m_source.encoding());
    if (laid->segment.start == 0)
        return 0;
    // Reached only at a segment's first character. If the previous segment is "ab\n" at [0,3), its
    // text "ab" gives target 2, byte 2, where the break starts.
    const auto previous = segmentAt(laid->segment.start - 1);
    const int end = int(previous->text.size());
    // A line break is one step; the end of a cut segment is this segment's start.
    const int target =
        previous->segment.breakLength > 0 ? end : previous->layout.previousCursorPosition(end);
    return previous->positionOf(target, m_source.encoding());
}

qint64 PageLayout::nextPosition(qint64 position)
{
    const auto laid = segmentAt(position);
    const qsizetype index = laid->textIndexOf(position, m_source.encoding());
    // A position on the line break maps to the text's end, so Right from there goes to the next
    // segment's start; at the page's end it stays put.
    if (index < laid->text.size())
        return laid->positionOf(laid->layout.nextCursorPosition(int(index)), m_source.encoding());
    return nextSegmentStart(*laid).value_or(position);
}

qint64 PageLayout::lineEndPosition(const PageLine &line)
{
    const auto laid = segmentAt(line.segmentStart);
    const QTextLine textLine = laid->layout.lineAt(line.number);
    int end = textLine.textStart() + textLine.textLength();
    // A wrapped or cut line's text end is the next line's start, so End steps back one character;
    // on a segment's last line the end is the byte where the line break begins.
    if (continuesOnNextLine(*laid, line.number))
        end = laid->layout.previousCursorPosition(end);
    return laid->positionOf(end, m_source.encoding());
}

} // namespace tovrell::gui

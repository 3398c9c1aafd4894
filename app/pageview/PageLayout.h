// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pageview/PageSource.h"

#include <QFont>
#include <QTextLayout>
#include <map>
#include <memory>
#include <optional>

namespace tovrell::gui {

// One segment of the page wrapped to the view's width: its text without the closing line
// break, and that text's lines.
struct LaidSegment
{
    PageSegment segment;
    QString text;
    QTextLayout layout;

    // The byte at which the character at `textIndex` starts.
    qint64 positionOf(qsizetype textIndex, const tovrell::TextEncoding &encoding) const;
    // The index in `text` of the character that holds byte `position` (its end for a byte of
    // the line break).
    qsizetype textIndexOf(qint64 position, const tovrell::TextEncoding &encoding) const;
};

// A line on screen: the segment it belongs to and its number among that segment's lines.
struct PageLine
{
    qint64 segmentStart = 0;
    int number = 0;

    bool operator==(const PageLine &other) const
    {
        return segmentStart == other.segmentStart && number == other.number;
    }
    bool operator!=(const PageLine &other) const { return !(*this == other); }
};

// The page wrapped to a width, a segment at a time and only where asked: lines on screen,
// the way from one to the next, and the places of characters on them. Laid-out segments
// are kept for a while, since painting and moving ask about the same few again and again.
class PageLayout
{
public:
    explicit PageLayout(const PageSource &source);

    // A new font or width drops every laid-out segment.
    void setFont(const QFont &font);
    void setWidth(qreal width);
    qreal lineHeight() const { return m_lineHeight; }

    std::shared_ptr<const LaidSegment> segmentAt(qint64 position);

    std::optional<PageLine> nextLine(const PageLine &line);
    std::optional<PageLine> previousLine(const PageLine &line);
    // `count` lines further (backwards when negative), stopping at either end of the page.
    PageLine moved(PageLine line, int count);
    PageLine lastLine();

    // The line that shows byte `position` (a place between lines belongs to the later one).
    PageLine lineOf(qint64 position);
    // The byte its first character starts at.
    qint64 lineStart(const PageLine &line);
    // The place on `line` nearest to `x`, and back.
    qint64 positionAt(const PageLine &line, qreal x);
    qreal xOf(qint64 position);

    // The places a caret moves to with Left, Right, Home and End.
    qint64 previousPosition(qint64 position);
    qint64 nextPosition(qint64 position);
    qint64 lineEndPosition(const PageLine &line);

private:
    std::optional<qint64> nextSegmentStart(const LaidSegment &segment) const;
    bool continuesOnNextLine(const LaidSegment &laid, int number) const;
    void lay(LaidSegment &laid) const;

    const PageSource &m_source;
    QFont m_font;
    qreal m_width = 0;
    qreal m_lineHeight = 0;
    std::map<qint64, std::shared_ptr<const LaidSegment>> m_segments; // by start
};

} // namespace tovrell::gui

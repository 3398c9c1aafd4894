// SPDX-License-Identifier: GPL-3.0-or-later
#include "pageview/PageSource.h"

#include <QIODevice>

namespace tovrell::gui {

namespace {

// Copying a selection reads this much at a time: small enough that each piece and its text
// reuse memory already paged in, which is most of the cost of copying a large page.
constexpr qint64 TextPieceSize = 64 * 1024;
// Blocks kept from earlier reads: enough for a few screens of short lines.
constexpr qsizetype KeptBlocks = 16;
// The longest UTF-8 character less one: what characterStartFrom() may look past a place.
constexpr qint64 CharacterTail = 3;

} // namespace

PageSource::PageSource(std::unique_ptr<QIODevice> device, const tovrell::TextEncoding &encoding)
    : m_device(std::move(device)), m_encoding(encoding), m_size(m_device->size())
{
}

PageSource::~PageSource() = default;

QByteArray PageSource::read(qint64 from, qint64 to) const
{
    from = qBound(qint64(0), from, m_size);
    to = qBound(from, to, m_size);
    if (from == to || !m_device->seek(from))
        return {};
    return m_device->read(to - from);
}

QByteArray PageSource::block(qint64 number) const
{
    for (qsizetype i = 0; i < m_blocks.size(); ++i) {
        if (m_blocks[i].first == number) {
            if (i > 0)
                m_blocks.move(i, 0);
            return m_blocks.first().second;
        }
    }
    if (m_blocks.size() >= KeptBlocks)
        m_blocks.removeLast();
    m_blocks.prepend({number, read(number * SegmentSize, (number + 1) * SegmentSize)});
    return m_blocks.first().second;
}

QByteArray PageSource::readBlocks(qint64 from, qint64 to) const
{
    from = qBound(qint64(0), from, m_size);
    to = qBound(from, to, m_size);
    QByteArray bytes;
    bytes.reserve(to - from);
    for (qint64 number = from / SegmentSize; number * SegmentSize < to; ++number) {
        const qint64 blockStart = number * SegmentSize;
        const QByteArray data = block(number);
        const qint64 first = qMax(from, blockStart) - blockStart;
        const qint64 last = qMin(to - blockStart, qint64(data.size()));
        if (last <= first)
            break;
        bytes.append(data.constData() + first, last - first);
    }
    return bytes;
}

qint64 PageSource::cutNear(qint64 blockNumber, const QByteArray &window, qint64 windowStart) const
{
    if (blockNumber <= 0)
        return -1;
    const qint64 place = blockNumber * SegmentSize;
    if (place < windowStart || place >= windowStart + window.size())
        return -1;
    const qint64 index = m_encoding.codec().characterStartFrom(window, place - windowStart);
    if (index >= window.size())
        return -1;
    // No cut where the line ends anyway, nor between CR and LF.
    const char byte = window[index];
    if (byte == '\n' || (byte == '\r' && index + 1 < window.size() && window[index + 1] == '\n'))
        return -1;
    return windowStart + index;
}

PageSegment PageSource::segmentAt(qint64 position) const
{
    PageSegment segment;
    if (m_size == 0)
        return segment;
    if (position >= m_size) {
        const QByteArray last = readBlocks(m_size - 1, m_size);
        if (last == "\n") {
            segment.start = segment.end = m_size;
            return segment;
        }
        position = m_size - 1;
    }

    // The block before, the block of `position` and the one after hold the segment whole, and
    // the bytes a cut may look past.
    const qint64 blockNumber = position / SegmentSize;
    const qint64 windowStart = qMax(qint64(0), (blockNumber - 1) * SegmentSize);
    const QByteArray window =
        readBlocks(windowStart, (blockNumber + 2) * SegmentSize + CharacterTail);
    const qint64 index = position - windowStart;

    qint64 start = windowStart == 0 ? 0 : -1;
    const qsizetype lineFeed = index > 0 ? window.lastIndexOf('\n', index - 1) : -1;
    if (lineFeed >= 0)
        start = qMax(start, windowStart + lineFeed + 1);
    for (const qint64 near : {blockNumber - 1, blockNumber}) {
        const qint64 cut = cutNear(near, window, windowStart);
        if (cut >= 0 && cut <= position)
            start = qMax(start, cut);
    }

    qint64 end = m_size;
    const qsizetype nextLineFeed = window.indexOf('\n', start - windowStart);
    if (nextLineFeed >= 0)
        end = windowStart + nextLineFeed + 1;
    for (const qint64 near : {start / SegmentSize + 1, start / SegmentSize + 2}) {
        const qint64 cut = cutNear(near, window, windowStart);
        if (cut > start && cut < end)
            end = cut;
    }

    segment.start = start;
    segment.end = end;
    segment.bytes = window.mid(start - windowStart, end - start);
    if (segment.bytes.endsWith("\r\n"))
        segment.breakLength = 2;
    else if (segment.bytes.endsWith('\n'))
        segment.breakLength = 1;
    return segment;
}

qint64 PageSource::appendText(QString &text, qint64 from, qint64 to) const
{
    const QByteArray piece = read(from, qMin(to, from + TextPieceSize + CharacterTail));
    if (piece.isEmpty())
        return to;
    qint64 length = piece.size();
    if (from + length < to)
        length = m_encoding.codec().characterStartFrom(piece, qMin(length, TextPieceSize));
    text += m_encoding.decode(QByteArrayView(piece).first(length));
    return from + length;
}

QString PageSource::text(qint64 from, qint64 to) const
{
    QString text;
    text.reserve(qMax(qint64(0), to - from));
    while (from < to)
        from = appendText(text, from, to);
    return text;
}

} // namespace tovrell::gui

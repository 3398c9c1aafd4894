// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/TextEncoding.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class QIODevice;

namespace tovrell::gui {

// A stretch of the page laid out as one paragraph: a line with its line break, or a piece of
// a line too long to lay out at once.
struct PageSegment
{
    qint64 start = 0;
    qint64 end = 0;      // one past its last byte, line break included
    QByteArray bytes;    // the page's bytes from start to end
    int breakLength = 0; // the closing line break: 2 for CR LF, 1 for LF, 0 for a cut line
};

// A page on a random-access device, read a few kilobytes at a time around the place asked
// about, never whole. Lines end after each LF; a line longer than SegmentSize is cut into
// segments at fixed places (each multiple of SegmentSize, moved on to the next character
// start), so that finding the segment around any place reads a bounded number of bytes.
class PageSource
{
public:
    static constexpr qint64 SegmentSize = 8 * 1024;

    // `device` must be open for reading and able to seek.
    PageSource(std::unique_ptr<QIODevice> device, const tovrell::TextEncoding &encoding);
    ~PageSource();

    qint64 size() const { return m_size; }
    const tovrell::TextEncoding &encoding() const { return m_encoding; }

    // The segment that holds byte `position`. At size(): the empty segment that follows a
    // final line break (or an empty page), else the last segment.
    PageSegment segmentAt(qint64 position) const;

    // The text of the bytes from `from` to `to`, both at character starts, line breaks as
    // they stand in the page.
    QString text(qint64 from, qint64 to) const;
    // Appends to `text` the text of the bytes from `from` on, up to `to` or a piece's worth,
    // whichever comes first; returns where the next piece starts (`to` once all is read, or
    // where the page ends early).
    qint64 appendText(QString &text, qint64 from, qint64 to) const;

private:
    QByteArray read(qint64 from, qint64 to) const;
    // The same bytes through the blocks kept from earlier reads: neighbouring segments share
    // their blocks, so moving through short lines reads each block once.
    QByteArray readBlocks(qint64 from, qint64 to) const;
    QByteArray block(qint64 number) const;
    // Where a long line is cut near `blockNumber` * SegmentSize, or -1 when no cut is made
    // there; `window` holds the page's bytes from `windowStart` on.
    qint64 cutNear(qint64 blockNumber, const QByteArray &window, qint64 windowStart) const;

    std::unique_ptr<QIODevice> m_device;
    tovrell::TextEncoding m_encoding;
    qint64 m_size;
    mutable QList<std::pair<qint64, QByteArray>> m_blocks; // the last used first
};

} // namespace tovrell::gui

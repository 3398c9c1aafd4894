// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/RecordedPiece.h"

#include "safewrite/Checksum.h"

#include <algorithm>

namespace tovrell {

namespace {

// A line of a piece of DefaultPieceSize bytes, with room to spare: anything longer is no line
// of this program's.
const qsizetype LongestLine = 4096;
// How much of the ticket one read adds to the buffer, after the unfinished line that is kept.
const qint64 ReadStep = 64 * 1024;
const QByteArray Keyword = "piece";

// Sixteen hex digits, always: every line of a piece's size is as long as the next.
void appendChecksum(QByteArray &line, quint64 value)
{
    static const char digits[] = "0123456789abcdef";
    char text[17];
    text[0] = ' ';
    // Fills from the right, lowest digit first, so 0x1f becomes " 000000000000001f"; all 17 bytes
    // are appended, the leading space included and no terminating null.
    for (int index = 16; index > 0; --index) {
        text[index] = digits[value & 15];
        value >>= 4;
    }
    line.append(text, sizeof text);
}

QByteArray lineFor(qint64 offset, const char *data, qint64 length, qint64 oldSize)
{
    QByteArray line = Keyword + ' ' + QByteArray::number(offset) + ' ' + QByteArray::number(length);
    const qint64 end = offset + length;
    // One checksum per part, in order: offset 4000, length 200 and oldSize 4050 give the parts
    // 4000–4050, 4050–4096 and 4096–4200, so three checksums.
    for (qint64 at = offset; at < end;) {
        const qint64 stop = partEnd(at, end, oldSize);
        appendChecksum(line, checksumOf(data + (at - offset), stop - at));
        at = stop;
    }
    return line + '\n';
}

} // namespace

qint64 partEnd(qint64 at, qint64 end, qint64 oldSize)
{
    // The first multiple of PageSize after `at`, even when `at` sits on an edge: `at` 4096 gives
    // 8192.
    const qint64 pageEdge = (at / RecordedPiece::PageSize + 1) * RecordedPiece::PageSize;
    const qint64 stop = std::min(pageEdge, end);
    // The old end splits a part only when it lies strictly inside it; an old end on an edge or at
    // `end` changes nothing.
    return at < oldSize && oldSize < stop ? oldSize : stop;
}

QByteArray RecordedPiece::linesFor(qint64 offset, const char *data, qint64 length, qint64 oldSize)
{
    QByteArray lines;
    // A length of zero or less gives no lines.
    for (qint64 done = 0; done < length; done += DefaultPieceSize)
        lines +=
            lineFor(offset + done, data + done, std::min(DefaultPieceSize, length - done), oldSize);
    return lines;
}

std::optional<RecordedPiece> RecordedPiece::parse(const QByteArray &line, qint64 oldSize)
{
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() < 4 || fields[0] != Keyword)
        return std::nullopt;
    RecordedPiece piece;
    bool offsetOk = false;
    bool lengthOk = false;
    piece.offset = fields[1].toLongLong(&offsetOk);
    piece.length = fields[2].toLongLong(&lengthOk);
    if (!offsetOk || !lengthOk || piece.offset < 0 || piece.length <= 0 ||
        piece.length > DefaultPieceSize)
        return std::nullopt;
    // Walks the same parts that lineFor walked, so the number of checksums a line must carry
    // follows from its offset, its length and oldSize.
    for (qint64 at = piece.offset; at < piece.end(); at = partEnd(at, piece.end(), oldSize)) {
        const qsizetype field = piece.parts.size() + 3;
        bool ok = false;
        if (field >= fields.size() || fields[field].size() != 16)
            return std::nullopt;
        piece.parts.append(fields[field].toULongLong(&ok, 16));
        if (!ok)
            return std::nullopt;
    }
    // Fields beyond the parts, an empty one from a trailing space among them, make the line no
    // piece.
    if (piece.parts.size() + 3 != fields.size())
        return std::nullopt;
    return piece;
}

PieceReader::PieceReader(const ReadAt &ticket, qint64 from, qint64 oldSize)
    : m_ticket(ticket), m_offset(from), m_oldSize(oldSize)
{
}

std::optional<RecordedPiece> PieceReader::next()
{
    while (!m_failed) {
        const qsizetype lineEnd = m_buffer.indexOf('\n', m_position);
        if (lineEnd >= 0) {
            const QByteArray line = m_buffer.mid(m_position, lineEnd - m_position);
            m_position = lineEnd + 1;
            std::optional<RecordedPiece> piece = RecordedPiece::parse(line, m_oldSize);
            // After a bad line, every later call returns nothing, since m_failed stays set.
            m_failed = !piece;
            return piece;
        }
        // More than LongestLine bytes without a line break are no line of this program's, so
        // reading stops as failed.
        if (m_buffer.size() - m_position > LongestLine) {
            m_failed = true;
            break;
        }
        // At the ticket's end, bytes left without a line break are a line cut short: they are
        // dropped, and not counted as a failure.
        if (m_atEnd)
            break;
        // Lines already read are dropped first, so the buffer holds at most the unfinished line
        // and one ReadStep.
        m_buffer.remove(0, m_position);
        m_position = 0;
        const qsizetype kept = m_buffer.size();
        m_buffer.resize(kept + ReadStep);
        const qint64 got = m_ticket(m_offset, m_buffer.data() + kept, ReadStep);
        // A negative count fails and zero marks the end; the buffer shrinks back to what was
        // actually read.
        m_failed = got < 0;
        m_atEnd = got == 0;
        m_buffer.resize(kept + std::max<qint64>(got, 0));
        m_offset += std::max<qint64>(got, 0);
    }
    return std::nullopt;
}

} // namespace tovrell

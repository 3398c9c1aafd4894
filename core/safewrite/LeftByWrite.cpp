// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/LeftByWrite.h"

#include "safewrite/Checksum.h"

#include <QList>
#include <algorithm>
#include <cstring>
#include <utility>

namespace tovrell {

namespace {

// The same stretch of the file, the old bytes and the target's, read side by side a window at a
// time.
class Stretch
{
public:
    Stretch(const FileBytes &file, const FileBytes &before, const FileBytes &target)
        : m_file(file), m_before(before), m_target(target), m_fileBytes(DefaultPieceSize),
          m_beforeBytes(DefaultPieceSize), m_targetBytes(DefaultPieceSize)
    {
    }

    // Reads [from, to), at most DefaultPieceSize bytes, of all three; false when the file's own
    // bytes cannot all be read.
    bool load(qint64 from, qint64 to)
    {
        m_from = from;
        m_beforeEnd = from + readSome(m_before, m_beforeBytes, from, to);
        m_targetEnd = from + readSome(m_target, m_targetBytes, from, to);
        return readSome(m_file, m_fileBytes, from, to) == to - from;
    }

    // Whether the file's bytes [from, to) are the old ones or the target's.
    bool holdsOld(qint64 from, qint64 to) const
    {
        return sameAs(m_beforeBytes, m_beforeEnd, from, to) ||
               sameAs(m_targetBytes, m_targetEnd, from, to);
    }

    quint64 checksum(qint64 from, qint64 to) const
    {
        return checksumOf(m_fileBytes.get() + (from - m_from), to - from);
    }

private:
    static qint64 readSome(const FileBytes &bytes, const PieceBuffer &into, qint64 from, qint64 to)
    {
        const qint64 wanted = std::min(to, bytes.size) - from;
        return wanted > 0 ? readUpTo(bytes.read, from, into.get(), wanted) : 0;
    }

    bool sameAs(const PieceBuffer &other, qint64 otherEnd, qint64 from, qint64 to) const
    {
        return to <= otherEnd && std::memcmp(m_fileBytes.get() + (from - m_from),
                                             other.get() + (from - m_from), size_t(to - from)) == 0;
    }

    const FileBytes &m_file;
    const FileBytes &m_before;
    const FileBytes &m_target;
    PieceBuffer m_fileBytes;
    PieceBuffer m_beforeBytes;
    PieceBuffer m_targetBytes;
    qint64 m_from = 0;
    qint64 m_beforeEnd = 0;
    qint64 m_targetEnd = 0;
};

// The stretches the pieces cover, in order and joined where they touch.
class Covered
{
public:
    void add(qint64 from, qint64 to)
    {
        m_stretches.append({from, to});
        std::sort(m_stretches.begin(), m_stretches.end());
        QList<std::pair<qint64, qint64>> joined;
        for (const auto &stretch : std::as_const(m_stretches)) {
            if (!joined.isEmpty() && stretch.first <= joined.last().second)
                joined.last().second = std::max(joined.last().second, stretch.second);
            else
                joined.append(stretch);
        }
        m_stretches = joined;
    }

    // What of [0, size) they leave out.
    QList<std::pair<qint64, qint64>> gapsUpTo(qint64 size) const
    {
        QList<std::pair<qint64, qint64>> gaps;
        qint64 from = 0;
        for (const auto &[start, stop] : m_stretches) {
            if (start > from)
                gaps.append({from, std::min(start, size)});
            from = std::max(from, stop);
            if (from >= size)
                return gaps;
        }
        if (from < size)
            gaps.append({from, size});
        return gaps;
    }

private:
    QList<std::pair<qint64, qint64>> m_stretches;
};

// Each part of the piece the file holds: the old bytes, the target's or the new ones. A part the
// file's end cuts short cannot be new: the write lengthens the file a whole part at a time.
bool holdsPiece(Stretch &stretch, const RecordedPiece &piece, qint64 size, qint64 oldSize)
{
    const qint64 to = std::min(piece.end(), size);
    if (piece.offset >= to)
        return true;
    if (!stretch.load(piece.offset, to))
        return false;
    qsizetype index = 0;
    for (qint64 at = piece.offset; at < to; ++index) {
        const qint64 stop = partEnd(at, piece.end(), oldSize);
        const bool whole = stop <= size;
        if (!stretch.holdsOld(at, std::min(stop, size)) &&
            !(whole && stretch.checksum(at, stop) == piece.parts[index]))
            return false;
        at = stop;
    }
    return true;
}

// Where no piece went, the old bytes or the target's, a page of the file at a time: a restore
// cut off leaves each page of it whole.
bool holdsOld(Stretch &stretch, qint64 from, qint64 to)
{
    for (qint64 window = from, windowEnd = from; window < to; window = windowEnd) {
        windowEnd = std::min(to, window / RecordedPiece::PageSize * RecordedPiece::PageSize +
                                     DefaultPieceSize);
        if (!stretch.load(window, windowEnd))
            return false;
        for (qint64 at = window; at < windowEnd;) {
            const qint64 stop =
                std::min(windowEnd, (at / RecordedPiece::PageSize + 1) * RecordedPiece::PageSize);
            if (!stretch.holdsOld(at, stop))
                return false;
            at = stop;
        }
    }
    return true;
}

} // namespace

bool isLeftByWrite(const FileBytes &file, const FileBytes &before, const FileBytes &target,
                   PieceReader &pieces)
{
    const qint64 size = file.size;
    bool sizeFits =
        size == before.size || size == target.size || size % RecordedPiece::PageSize == 0;
    Stretch stretch(file, before, target);
    Covered covered;
    while (const std::optional<RecordedPiece> piece = pieces.next()) {
        sizeFits = sizeFits || size == piece->end();
        covered.add(piece->offset, piece->end());
        if (!holdsPiece(stretch, *piece, size, before.size))
            return false;
    }
    if (pieces.failed() || !sizeFits)
        return false;
    const QList<std::pair<qint64, qint64>> gaps = covered.gapsUpTo(size);
    return std::all_of(gaps.begin(), gaps.end(), [&stretch](const std::pair<qint64, qint64> &gap) {
        return holdsOld(stretch, gap.first, gap.second);
    });
}

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#include "head/PageMerge.h"

#include "head/LineBreaks.h"

#include <optional>

namespace tovrell {

namespace {

// Room in front of a piece for the CRs put into LF text as it is converted in place: enough for
// a piece whose lines are 16 bytes long on average. A piece with more breaks than that is
// written out in parts.
const qint64 CrRoom = 16 * 1024;

} // namespace

bool writeNormalised(const ReadAt &read, qint64 offset, const WritePiece &write, qint64 pieceSize)
{
    // A piece is read behind room for the CRs that LF text takes: what the page writes is built
    // in the memory the piece was read to, so a page with LF breaks touches no more memory than
    // a copy does.
    const PieceBuffer buffer(CrRoom + pieceSize);
    char *const front = buffer.get();
    char *const piece = front + CrRoom;
    // Text with lone CRs or with breaks of both kinds is converted into a buffer of its own,
    // made the first time it is needed: a piece with every byte a lone break, at worst.
    std::optional<PieceBuffer> mixed;
    bool pendingCr = false; // the last piece ended with a CR whose LF may start this one
    for (;;) {
        const qint64 got = read(offset, piece, pieceSize);
        if (got < 0)
            return false;
        if (got == 0)
            return !pendingCr || write("\r\n", 2);
        offset += got;
        const char *begin = piece;
        const char *end = begin + got;
        char *to = front;
        if (pendingCr) {
            *to++ = '\r';
            *to++ = '\n';
            if (*begin == '\n')
                ++begin;
        }
        pendingCr = end > begin && end[-1] == '\r';
        if (pendingCr)
            --end;
        // Most pages have one kind of break throughout: a piece of CR LF text goes out as it is.
        if (onlyCrLfBreaks(begin, end)) {
            if (!write(front, to - front) || !write(begin, end - begin))
                return false;
            continue;
        }
        for (;;) {
            to = convertLfInPlace(begin, end, to);
            if (to > front && !write(front, to - front))
                return false;
            to = front;
            if (begin == end || *begin == '\r')
                break;
        }
        if (begin < end) {
            if (!mixed)
                mixed.emplace(2 * pieceSize);
            const char *const converted = copyNormalised(begin, end, mixed->get());
            if (!write(mixed->get(), converted - mixed->get()))
                return false;
        }
    }
}

bool writeMerged(const QByteArray &head, qint64 cut, const ReadAt &read, const WritePiece &write,
                 qint64 pieceSize)
{
    return write(head.constData(), head.size()) && writeNormalised(read, cut, write, pieceSize);
}

} // namespace tovrell

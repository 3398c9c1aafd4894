// SPDX-License-Identifier: GPL-3.0-or-later
#include "head/PageMerge.h"

#include "head/BodyTag.h"

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>

namespace tovrell {

namespace {

// Text that needs its breaks changed is converted a block at a time into a buffer small enough
// to stay in the cache and to be paged in once; a buffer twice the size of a piece cost more in
// page faults than a small page's whole conversion.
const qint64 ConvertedBlock = 64 * 1024;

const char *findByte(const char *from, const char *end, char byte)
{
    const void *found = std::memchr(from, byte, size_t(end - from));
    return found ? static_cast<const char *>(found) : end;
}

// Finds the line breaks of a text in order. The next CR and the next LF are each looked up
// with memchr, which runs through long lines quickly, and only again once passed.
class LineBreaks
{
public:
    LineBreaks(const char *begin, const char *end)
        : m_end(end), m_nextCr(findByte(begin, end, '\r')), m_nextLf(findByte(begin, end, '\n'))
    {
    }

    // The first break at or after `from`, or the end of the text.
    const char *next(const char *from)
    {
        if (m_nextCr < from)
            m_nextCr = findByte(from, m_end, '\r');
        if (m_nextLf < from)
            m_nextLf = findByte(from, m_end, '\n');
        return std::min(m_nextCr, m_nextLf);
    }

    // The bytes the break at `at` takes: two for CR LF, one for a lone CR or LF.
    qint64 length(const char *at) const
    {
        return *at == '\r' && at + 1 < m_end && at[1] == '\n' ? 2 : 1;
    }

private:
    const char *m_end;
    const char *m_nextCr;
    const char *m_nextLf;
};

// Copies the text to `out` with every break written as CR LF; returns the end of the copy.
char *copyNormalised(const char *begin, const char *end, char *out)
{
    LineBreaks breaks(begin, end);
    for (const char *p = begin; p < end;) {
        const char *at = breaks.next(p);
        out = std::copy(p, at, out);
        if (at == end)
            break;
        *out++ = '\r';
        *out++ = '\n';
        p = at + breaks.length(at);
    }
    return out;
}

// True when every CR of the text is followed by an LF and every LF follows a CR: the text is
// then already normalised and can be written as it is. A branch-free loop over neighbouring
// bytes, which the compiler turns into vector instructions (this file is built with -O3).
bool onlyCrLfBreaks(const char *begin, const char *end)
{
    const std::size_t size = std::size_t(end - begin);
    if (size == 0)
        return true;
    unsigned char wrong = (begin[0] == '\n') | (begin[size - 1] == '\r');
    // A stride at a time, so that other text is told after its first lines, not the piece's end.
    const std::size_t stride = 4096;
    for (std::size_t from = 1; from < size && wrong == 0; from += stride) {
        const std::size_t to = std::min(size, from + stride);
        for (std::size_t i = from; i < to; ++i)
            wrong |= static_cast<unsigned char>((begin[i] == '\n') ^ (begin[i - 1] == '\r'));
    }
    return wrong == 0;
}

// Copies a text that has no CR to `out` with a CR put in front of every LF. Sixteen bytes are
// looked at, and stored, at a time: a store that runs past an LF is overwritten by what follows
// it, so `out` needs 16 bytes of room beyond the copy.
char *copyWithCrBeforeLf(const char *p, const char *end, char *out)
{
#ifdef __SSE2__
    const __m128i lineFeed = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const unsigned lineFeeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), bytes);
        if (lineFeeds == 0) {
            p += 16;
            out += 16;
            continue;
        }
        const int before = __builtin_ctz(lineFeeds);
        out += before;
        *out++ = '\r';
        *out++ = '\n';
        p += before + 1;
    }
#endif
    for (;;) {
        const char *lf = findByte(p, end, '\n');
        out = std::copy(p, lf, out);
        if (lf == end)
            return out;
        *out++ = '\r';
        *out++ = '\n';
        p = lf + 1;
    }
}

} // namespace

bool writeNormalised(const ReadAt &read, qint64 offset, const WritePiece &write, qint64 pieceSize)
{
    const PieceBuffer piece(pieceSize);
    // A block with every byte a lone break, at worst; a CR LF carried from the piece before;
    // room for the last 16-byte store.
    const PieceBuffer out(2 * ConvertedBlock + 2 + 16);
    bool pendingCr = false; // the last piece ended with a CR whose LF may start this one
    for (;;) {
        const qint64 got = read(offset, piece.get(), pieceSize);
        if (got < 0)
            return false;
        if (got == 0)
            return !pendingCr || write("\r\n", 2);
        offset += got;
        const char *begin = piece.get();
        const char *end = begin + got;
        char *to = out.get();
        if (pendingCr) {
            *to++ = '\r';
            *to++ = '\n';
            if (*begin == '\n')
                ++begin;
        }
        pendingCr = end > begin && end[-1] == '\r';
        if (pendingCr)
            --end;
        // Most pages have one kind of break throughout: a piece of CR LF text goes out as it
        // is, and LF text needs no search for CRs.
        if (onlyCrLfBreaks(begin, end)) {
            if (!write(out.get(), to - out.get()) || !write(begin, end - begin))
                return false;
            continue;
        }
        const bool onlyLf = findByte(begin, end, '\r') == end;
        for (const char *block = begin; block < end;) {
            const char *blockEnd = block + std::min(ConvertedBlock, qint64(end - block));
            if (blockEnd < end && blockEnd[-1] == '\r')
                --blockEnd; // the CR goes with the next block, where its LF may be
            to = onlyLf ? copyWithCrBeforeLf(block, blockEnd, to)
                        : copyNormalised(block, blockEnd, to);
            if (!write(out.get(), to - out.get()))
                return false;
            to = out.get();
            block = blockEnd;
        }
    }
}

bool writeMerged(const QByteArray &head, const ReadAt &read, const WritePiece &write,
                 qint64 pieceSize)
{
    const BodyTagSearch body = findBodyTag(read, -1, pieceSize);
    if (body.outcome == BodyTagSearch::Outcome::ReadFailed)
        return false;
    const qint64 cut = body.outcome == BodyTagSearch::Outcome::Found ? body.offset : 0;
    return write(head.constData(), head.size()) && writeNormalised(read, cut, write, pieceSize);
}

} // namespace tovrell

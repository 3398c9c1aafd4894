// SPDX-License-Identifier: GPL-3.0-or-later
#include "head/PageMerge.h"

#include "head/BodyTag.h"

#include <algorithm>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstring>
#include <optional>

namespace tovrell {

namespace {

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
// bytes, which the compiler turns into vector instructions (this file is built with -O3), built
// twice: for processors with AVX2, which take twice the bytes a step, and for any other.
__attribute__((target_clones("avx2", "default"))) bool onlyCrLfBreaks(const char *begin,
                                                                      const char *end)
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

// Room in front of a piece for the CRs put into LF text as it is converted in place: enough for
// a piece whose lines are 16 bytes long on average. A piece with more breaks than that is
// written out in parts.
const qint64 CrRoom = 16 * 1024;

// Converts LF text in place, moving it towards the front of its buffer: from `p` on, each byte is
// copied to `out` (which lies before `p`) with a CR put in front of every LF. Stops at the text's
// end, at a CR (such text takes the general way), or when `out` has come within two bytes of `p`;
// `p` is left where it stopped. Sixteen bytes are looked at a time while `out` is well behind, and
// stored twice: whole, and from the first LF on one byte further, behind the CR put in its place.
// A block with a second LF goes on from just past its first. Stores that run past the copy are
// overwritten by what follows, and never reach bytes not yet read.
char *convertLfInPlace(const char *&p, const char *end, char *out)
{
#ifdef __SSE2__
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    while (end - p >= 32 && p - out >= 64) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, carriageReturn)) != 0)
            break;
        const unsigned lineFeeds = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
        const int first = __builtin_ctz(lineFeeds | 0x10000);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), bytes);
        out[first] = '\r';
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + first + 1),
                         _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + first)));
        if (lineFeeds & (lineFeeds - 1)) {
            out += first + 2;
            p += first + 1;
        } else {
            out += 16 + (lineFeeds != 0);
            p += 16;
        }
    }
#endif
    for (; p < end && *p != '\r' && p - out >= 2; ++p) {
        if (*p == '\n')
            *out++ = '\r';
        *out++ = *p;
    }
    return out;
}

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

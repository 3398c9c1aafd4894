// SPDX-License-Identifier: GPL-3.0-or-later
#include "head/LineBreaks.h"

#include "CpuFeatures.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#ifdef __x86_64__
#include <immintrin.h>
#endif

namespace tovrell {

namespace {

const char *findByte(const char *from, const char *end, char byte)
{
    const void *found = std::memchr(from, byte, size_t(end - from));
    return found ? static_cast<const char *>(found) : end;
}

// Finds the line breaks of a text in order. The next CR and the next LF are each looked up
// with memchr, which runs through long lines quickly, and only again once passed.
class BreakFinder
{
public:
    BreakFinder(const char *begin, const char *end)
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
    int length(const char *at) const
    {
        return *at == '\r' && at + 1 < m_end && at[1] == '\n' ? 2 : 1;
    }

private:
    const char *m_end;
    const char *m_nextCr;
    const char *m_nextLf;
};

#ifdef __x86_64__

// Sixteen bytes a step, with SSE2, which every x86-64 processor has. An LF is made CR LF by
// storing the block twice: whole, and from the LF on one byte further, behind the CR put in the
// LF's place; stores that run past the copy are overwritten by what follows. A block with a
// second LF goes on from just past its first.
char *convertBlocksSse2(const char *&p, const char *end, char *out)
{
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
    return out;
}

// How eight bytes are spread out by one shuffle to make room for a CR before every LF among them:
// for each pattern of LFs (a bit a byte), which of the eight each of up to sixteen output bytes
// takes, and what is added to it: 3 turns the copy of an LF into a CR.
struct LfSpreads
{
    std::uint8_t source[256][16];
    std::uint8_t add[256][16];
};

constexpr LfSpreads makeLfSpreads()
{
    LfSpreads spreads{};
    for (int pattern = 0; pattern < 256; ++pattern) {
        int to = 0;
        for (int from = 0; from < 8; ++from) {
            if (pattern & (1 << from)) {
                spreads.source[pattern][to] = std::uint8_t(from);
                spreads.add[pattern][to++] = '\r' - '\n';
            }
            spreads.source[pattern][to++] = std::uint8_t(from);
        }
        for (; to < 16; ++to)
            spreads.source[pattern][to] = 0x80; // a zero byte, overwritten by what follows
    }
    return spreads;
}

constexpr LfSpreads Spreads = makeLfSpreads();

// The first eight bytes of `bytes` spread out at `out`; returns the end of the copy.
__attribute__((target("avx2,popcnt"))) inline char *spreadEight(__m128i bytes, unsigned lineFeeds,
                                                                char *out)
{
    const auto row = [](const std::uint8_t(&table)[256][16], unsigned pattern) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(table[pattern]));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out),
                     _mm_add_epi8(_mm_shuffle_epi8(bytes, row(Spreads.source, lineFeeds)),
                                  row(Spreads.add, lineFeeds)));
    return out + 8 + __builtin_popcount(lineFeeds);
}

// Thirty-two bytes a step, with AVX2. A block with one LF at most (every block, in lines of 32
// bytes or more) is stored twice, as above; one with more is spread out eight bytes at a time.
__attribute__((target("avx2,popcnt"))) char *convertBlocksAvx2(const char *&p, const char *end,
                                                               char *out)
{
    const __m256i lineFeed = _mm256_set1_epi8('\n');
    const __m256i carriageReturn = _mm256_set1_epi8('\r');
    while (end - p >= 64 && p - out >= 96) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, carriageReturn)) != 0)
            break;
        const auto lineFeeds =
            std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, lineFeed)));
        if ((lineFeeds & (lineFeeds - 1)) == 0) {
            const int first = __builtin_ctzll(lineFeeds | (std::uint64_t(1) << 32));
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), bytes);
            out[first] = '\r';
            _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + first + 1),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + first)));
            out += 32 + (lineFeeds != 0);
        } else {
            const __m128i low = _mm256_castsi256_si128(bytes);
            const __m128i high = _mm256_extracti128_si256(bytes, 1);
            out = spreadEight(low, lineFeeds & 0xFF, out);
            out = spreadEight(_mm_srli_si128(low, 8), (lineFeeds >> 8) & 0xFF, out);
            out = spreadEight(high, (lineFeeds >> 16) & 0xFF, out);
            out = spreadEight(_mm_srli_si128(high, 8), lineFeeds >> 24, out);
        }
        p += 32;
    }
    return out;
}

#endif

} // namespace

// A branch-free loop over neighbouring bytes, which the compiler turns into vector instructions
// (this file is built with -O3), built twice: for processors with AVX2, which take twice the
// bytes a step, and for any other.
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

char *copyNormalised(const char *begin, const char *end, char *out)
{
    BreakFinder breaks(begin, end);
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

char *convertLfInPlace(const char *&p, const char *end, char *out, VectorWidth width)
{
#ifdef __x86_64__
    if (width == VectorWidth::Widest && hasAvx2())
        out = convertBlocksAvx2(p, end, out);
    else if (width != VectorWidth::None)
        out = convertBlocksSse2(p, end, out);
#endif
    // The last bytes, or the bytes up to a CR, or those left when the room runs low.
    for (; p < end && *p != '\r' && p - out >= 2; ++p) {
        if (*p == '\n')
            *out++ = '\r';
        *out++ = *p;
    }
    return out;
}

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/Iso2022JpText.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tovrell {

namespace {

constexpr char Escape = 0x1B;

// Follows the text a byte at a time through its escape sequences, a piece after another.
class Iso2022JpScan
{
public:
    // False at a byte above 0x7F: the text is no ISO-2022-JP.
    bool feed(const char *p, const char *end);
    bool leftAscii() const { return m_leftAscii; }

private:
    enum class After
    {
        Text,
        Escape,       // ESC
        EscapeDollar, // ESC $
        EscapeParen,  // ESC (
    };

    void step(char byte);

    After m_after = After::Text;
    bool m_leftAscii = false;
};

// Runs of bytes that are neither ESC nor above 0x7F are passed over sixteen at a time with the
// vector instructions every x86-64 processor has, else eight at a time: a page of ASCII is read
// to its end, so this runs at the speed of memory.
const char *skipPlainAscii(const char *p, const char *end)
{
#ifdef __SSE2__
    const __m128i escapes = _mm_set1_epi8(Escape);
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        // A byte above 0x7F has its high bit set, and so has the comparison's at an ESC.
        if (_mm_movemask_epi8(_mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, escapes))) != 0)
            return p;
        p += 16;
    }
#endif
    const std::uint64_t ones = 0x0101010101010101ull, highBits = 0x8080808080808080ull;
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t escapes = word ^ (ones * std::uint8_t(Escape)); // a zero byte at an ESC
        if ((word & highBits) || ((escapes - ones) & ~escapes & highBits))
            break;
        p += 8;
    }
    return p;
}

bool Iso2022JpScan::feed(const char *p, const char *end)
{
    while (p < end) {
        if (m_after == After::Text)
            p = skipPlainAscii(p, end);
        if (p == end)
            break;
        if (uchar(*p) > 0x7F)
            return false;
        step(*p++);
    }
    return true;
}

void Iso2022JpScan::step(char byte)
{
    switch (m_after) {
    case After::Escape:
        m_after = byte == '$'   ? After::EscapeDollar
                  : byte == '(' ? After::EscapeParen
                                : After::Text;
        break;
    case After::EscapeDollar:
        m_leftAscii = m_leftAscii || byte == '@' || byte == 'B';
        m_after = After::Text;
        break;
    case After::EscapeParen:
        m_leftAscii = m_leftAscii || byte == 'J' || byte == 'I';
        m_after = After::Text;
        break;
    case After::Text:
        break;
    }
    if (byte == Escape)
        m_after = After::Escape;
}

} // namespace

bool isIso2022JpText(const ReadAt &read)
{
    Iso2022JpScan scan;
    bool sevenBit = true;
    const bool readWhole = copyPieces(read, 0, [&](const char *data, qint64 size) {
        sevenBit = scan.feed(data, data + size);
        return sevenBit;
    });
    return readWhole && sevenBit && scan.leftAscii();
}

} // namespace tovrell

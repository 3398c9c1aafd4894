// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/Iso2022JpText.h"

#include <cstdint>
#include <cstring>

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

// Runs of bytes that are neither ESC nor above 0x7F are passed over eight at a time.
const char *skipPlainAscii(const char *p, const char *end)
{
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

#include "Utf8Validator.h"

#include <cstdint>
#include <cstring>

namespace tovrell {

namespace {

// Runs of plain ASCII are skipped eight bytes at a time.
const char *skipAscii(const char *p, const char *end)
{
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word & 0x8080808080808080ull)
            break;
        p += 8;
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return p;
}

} // namespace

// The ranges of the first continuation byte follow the table of well-formed byte sequences:
// E0 needs A0..BF (no overlong form), ED needs 80..9F (no surrogate), F0 needs 90..BF, F4
// needs 80..8F (nothing above U+10FFFF).
void Utf8Validator::feed(const char *data, qsizetype size)
{
    const char *p = data;
    const char *const end = data + size;
    while (m_valid && p < end) {
        if (m_pending == 0) {
            p = skipAscii(p, end);
            if (p == end)
                break;
        }
        const unsigned char byte = static_cast<unsigned char>(*p++);
        if (byte >= 0x80)
            m_sawNonAscii = true;
        if (m_pending > 0) {
            if (byte < m_low || byte > m_high) {
                m_valid = false;
                break;
            }
            --m_pending;
            m_low = 0x80;
            m_high = 0xBF;
            continue;
        }
        if (byte >= 0xC2 && byte <= 0xDF) {
            m_pending = 1;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            m_pending = 2;
            if (byte == 0xE0)
                m_low = 0xA0;
            else if (byte == 0xED)
                m_high = 0x9F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            m_pending = 3;
            if (byte == 0xF0)
                m_low = 0x90;
            else if (byte == 0xF4)
                m_high = 0x8F;
        } else {
            m_valid = false;
        }
    }
}

} // namespace tovrell

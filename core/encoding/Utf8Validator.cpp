// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/Utf8Validator.h"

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

// The form of a UTF-8 sequence by its first byte: its length in bytes (1 for ASCII, 0 when no
// sequence starts with that byte) and the range its second byte must fall in. E0 needs A0..BF
// (no overlong form), ED needs 80..9F (no surrogate), F0 needs 90..BF, F4 needs 80..8F
// (nothing above U+10FFFF); every later byte is a continuation byte, 80..BF.
struct Utf8Lead
{
    int length;
    unsigned char low;
    unsigned char high;
};

Utf8Lead utf8LeadOf(unsigned char lead)
{
    Utf8Lead form{0, 0x80, 0xBF};
    if (lead < 0x80) {
        form.length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        form.length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        form.length = 3;
        if (lead == 0xE0)
            form.low = 0xA0;
        else if (lead == 0xED)
            form.high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        form.length = 4;
        if (lead == 0xF0)
            form.low = 0x90;
        else if (lead == 0xF4)
            form.high = 0x8F;
    }
    return form;
}

} // namespace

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
        const Utf8Lead form = utf8LeadOf(byte);
        m_valid = form.length > 0;
        m_pending = form.length - 1;
        m_low = form.low;
        m_high = form.high;
    }
}

qsizetype Utf8Validator::sequenceLengthAt(QByteArrayView bytes, qsizetype position)
{
    Utf8Validator validator;
    for (qsizetype end = position; end < bytes.size();) {
        validator.feed(bytes.constData() + end++, 1);
        if (!validator.isValidSoFar())
            return 0;
        if (validator.isValidAtEnd())
            return end - position;
    }
    return 0;
}

} // namespace tovrell

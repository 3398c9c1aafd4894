#pragma once

#include <QtGlobal>

namespace tovrell {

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
Utf8Lead utf8LeadOf(unsigned char lead);

// Checks, a piece at a time, that a byte stream is well-formed UTF-8: no stray continuation
// byte, no overlong form, no surrogate, nothing above U+10FFFF, no sequence cut off at the end.
class Utf8Validator
{
public:
    void feed(const char *data, qsizetype size);

    // Whether every byte so far belongs to a complete or still open well-formed sequence.
    bool isValidSoFar() const { return m_valid; }
    // Whether the whole stream, once every byte is fed, is well-formed.
    bool isValidAtEnd() const { return m_valid && m_pending == 0; }
    // Whether any byte above 0x7F was seen.
    bool sawNonAscii() const { return m_sawNonAscii; }

private:
    bool m_valid = true;
    bool m_sawNonAscii = false;
    int m_pending = 0;          // continuation bytes still expected
    unsigned char m_low = 0x80; // bounds of the next continuation byte
    unsigned char m_high = 0xBF;
};

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QtGlobal>

namespace tovrell {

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

    // The length in bytes of the well-formed character that starts at `position`; 0 when
    // none does.
    static qsizetype sequenceLengthAt(QByteArrayView bytes, qsizetype position);

private:
    bool m_valid = true;
    bool m_sawNonAscii = false;
    int m_pending = 0;          // continuation bytes still expected
    unsigned char m_low = 0x80; // bounds of the next continuation byte
    unsigned char m_high = 0xBF;
};

} // namespace tovrell

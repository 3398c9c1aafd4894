// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QtGlobal>
#include <cstdint>

namespace tovrell {

// Checks, a piece at a time, that a byte stream is well-formed UTF-8: no stray continuation
// byte, no overlong form, no surrogate, nothing above U+10FFFF, no sequence cut off at the end.
// Whole blocks are checked with vector instructions where the processor has them; the bytes
// left over go by in words of ASCII and, past that, one step of a small state machine a byte.
class Utf8Validator
{
public:
    void feed(const char *data, qsizetype size);

    // Whether every byte so far belongs to a complete or still open well-formed sequence.
    bool isValidSoFar() const { return m_state != Rejected; }
    // Whether the whole stream, once every byte is fed, is well-formed.
    bool isValidAtEnd() const { return m_state == Accepted; }
    // Whether any byte above 0x7F was seen.
    bool sawNonAscii() const { return m_sawNonAscii; }

    // The length in bytes of the well-formed character that starts at `position`; 0 when
    // none does.
    static qsizetype sequenceLengthAt(QByteArrayView bytes, qsizetype position);
    // Whether `byte` is a continuation byte (80..BF): one that starts no character.
    static bool isContinuation(char byte)
    {
        return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
    }

    // The states between two bytes: a sequence ended, failed, or still waiting for bytes.
    enum State : std::uint8_t
    {
        Accepted,
        Rejected,
        OneMore,   // one continuation byte, 80..BF
        TwoMore,   // two of them
        ThreeMore, // three of them
        AfterE0,   // A0..BF (no overlong form), then one more
        AfterED,   // 80..9F (no surrogate), then one more
        AfterF0,   // 90..BF (no overlong form), then two more
        AfterF4,   // 80..8F (nothing above U+10FFFF), then two more
        StateCount,
    };

private:
    State m_state = Accepted;
    bool m_sawNonAscii = false;
};

} // namespace tovrell

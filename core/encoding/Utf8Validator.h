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
//
// A forgiving validator goes on past what is not UTF-8 and counts it, one malformed sequence for
// each byte that no character can start with and for each character broken off (whose next byte
// is then read again as the start of one), as browsers' decoders step over them; it counts the
// well-formed multi-byte characters too. Whole blocks go by the vector check as in a strict
// check; only a block with something malformed in it goes a byte at a time.
class Utf8Validator
{
public:
    enum class Mode
    {
        Strict,    // the first byte that is not UTF-8 settles it
        Forgiving, // malformed sequences are counted and stepped over
    };

    explicit Utf8Validator(Mode mode = Mode::Strict) : m_mode(mode) {}

    void feed(const char *data, qsizetype size);

    // Whether every byte so far belongs to a complete or still open well-formed sequence.
    bool isValidSoFar() const { return m_state != Rejected && m_malformed == 0; }
    // Whether the whole stream, once every byte is fed, is well-formed.
    bool isValidAtEnd() const { return m_state == Accepted && m_malformed == 0; }
    // Whether any byte above 0x7F was seen.
    bool sawNonAscii() const { return m_sawNonAscii; }

    // Forgiving: the malformed sequences so far; a character still open is not yet counted.
    qint64 malformed() const { return m_malformed; }
    // Forgiving: the malformed sequences once every byte is fed, a character left open counted
    // as broken off.
    qint64 malformedAtEnd() const { return m_malformed + (m_state == Accepted ? 0 : 1); }
    // Forgiving: the well-formed characters of two to four bytes so far.
    qint64 multiByteCharacters() const { return m_multiByte; }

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
    void feedForgiving(const char *p, const char *end);
    // Steps through the bytes up to `end` one at a time, counting; returns `end`.
    const char *stepForgiving(State &state, const char *p, const char *end);

    Mode m_mode;
    State m_state = Accepted;
    bool m_sawNonAscii = false;
    qint64 m_malformed = 0;
    qint64 m_multiByte = 0;
};

} // namespace tovrell

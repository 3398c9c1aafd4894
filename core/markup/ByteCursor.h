// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>

namespace tovrell {

// A file's bytes from its start, read a piece at a time, with a few bytes of look-ahead: what a
// parser that steps through a page of any size needs. Never holds more than a piece and the
// look-ahead it was asked for.
class ByteCursor
{
public:
    static constexpr int End = -1;

    explicit ByteCursor(const ReadAt &read, qint64 pieceSize = 64 * 1024)
        : m_read(read), m_pieceSize(pieceSize)
    {
    }

    // The byte `ahead` places on, or End.
    int peek(qsizetype ahead = 0)
    {
        if (m_position + ahead >= m_buffer.size() && !fill(ahead + 1))
            return End;
        return uchar(m_buffer[m_position + ahead]);
    }

    void advance(qsizetype count = 1) { m_position += count; }

    // The offset in the file of the byte peek() gives.
    qint64 position() const { return m_offset - (m_buffer.size() - m_position); }

    // True when the next bytes are `word` (in lower case), ASCII letters in any case.
    bool lookingAt(QByteArrayView word);

    // Moves on to the next of `bytes`; false at the end.
    bool skipTo(QByteArrayView bytes);

    // Moves on to the end of the file.
    void skipToEnd();

    // True when a read failed (errno set); the bytes up to it were read as the end.
    bool failed() const { return m_failed; }

private:
    // Reads on until the buffer holds `size` bytes from the current one; false at the end.
    bool fill(qsizetype size);

    const ReadAt &m_read;
    qint64 m_pieceSize;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    qint64 m_offset = 0; // of the byte after the buffer
    bool m_atEnd = false;
    bool m_failed = false;
};

// The bytes markup counts as white space: tab, LF, form feed, CR and space.
inline bool isSpace(int byte)
{
    return byte == 0x09 || byte == 0x0A || byte == 0x0C || byte == 0x0D || byte == 0x20;
}

// The bytes that end a tag's name: white space, '/' and '>'.
inline bool endsTagName(int byte)
{
    return isSpace(byte) || byte == '/' || byte == '>';
}

inline bool isAsciiLetter(int byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
}

// The ASCII letter in lower case; any other byte as it is.
inline char toAsciiLower(int byte)
{
    return char(byte >= 'A' && byte <= 'Z' ? byte + 0x20 : byte);
}

// Equal but for the case of ASCII letters, as markup compares names and keywords.
inline bool equalsIgnoringAsciiCase(QByteArrayView a, QByteArrayView b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return toAsciiLower(uchar(x)) == toAsciiLower(uchar(y));
           });
}

} // namespace tovrell

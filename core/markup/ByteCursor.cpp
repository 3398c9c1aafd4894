// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/ByteCursor.h"

#include <algorithm>
#include <cstring>

namespace tovrell {

bool ByteCursor::lookingAt(QByteArrayView word)
{
    // Each byte comes through peek(), which reads on as needed, so a word split across two pieces
    // still matches; only the page's bytes are lower-cased, and reaching the end gives false.
    for (qsizetype i = 0; i < word.size(); ++i) {
        const int byte = peek(i);
        if (byte == End || toAsciiLower(byte) != word[i])
            return false;
    }
    return true;
}

bool ByteCursor::skipTo(QByteArrayView bytes)
{
    for (;;) {
        const char *begin = m_buffer.constData() + m_position;
        const char *const end = m_buffer.constData() + m_buffer.size();
        const char *found = end;
        if (bytes.size() == 1) {
            const void *hit = std::memchr(begin, bytes.front(), size_t(end - begin));
            found = hit ? static_cast<const char *>(hit) : end;
        } else {
            found = std::find_first_of(begin, end, bytes.begin(), bytes.end());
        }
        // On a miss every held byte counts as passed, so fill(1) drops them all and reads the next
        // piece before the search goes on.
        m_position = found - m_buffer.constData();
        if (found != end)
            return true;
        if (!fill(1))
            return false;
    }
}

void ByteCursor::skipToEnd()
{
    m_position = m_buffer.size();
    while (fill(1))
        m_position = m_buffer.size();
}

bool ByteCursor::fill(qsizetype size)
{
    // Dropping the passed bytes first keeps the buffer to a piece plus the look-ahead; position()
    // stays right because m_offset is unchanged.
    m_buffer.remove(0, m_position);
    m_position = 0;
    while (m_buffer.size() < size && !m_atEnd) {
        const qsizetype held = m_buffer.size();
        m_buffer.resize(held + m_pieceSize);
        const qint64 got = m_read(m_offset, m_buffer.data() + held, m_pieceSize);
        m_buffer.resize(held + qMax<qint64>(got, 0));
        m_offset += qMax<qint64>(got, 0);
        m_atEnd = got <= 0;
        m_failed = got < 0;
    }
    return m_buffer.size() >= size;
}

} // namespace tovrell

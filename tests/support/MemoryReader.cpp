// SPDX-License-Identifier: GPL-3.0-or-later
#include "MemoryReader.h"

tovrell::ReadAt readerInPieces(QByteArrayView text, qint64 pieceSize, qint64 *largestAsked)
{
    return [read = tovrell::readerOf(text), pieceSize, largestAsked](qint64 offset, char *buffer,
                                                                     qint64 capacity) -> qint64 {
        if (largestAsked)
            *largestAsked = qMax(*largestAsked, capacity);
        // The request is recorded before it is capped: asking 4096 bytes with pieceSize 3 records
        // 4096 but hands back at most 3.
        return read(offset, buffer, qMin(capacity, pieceSize));
    };
}

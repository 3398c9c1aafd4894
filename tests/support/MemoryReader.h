// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

#include <QByteArray>
#include <cstring>
#include <limits>

// Reads `text`, which must outlive the reader, as a file is read: at most `pieceSize` bytes a
// read, never more than asked. `largestAsked`, when given, keeps the most bytes one read asked for.
inline tovrell::ReadAt readerOf(const QByteArray &text,
                                qint64 pieceSize = std::numeric_limits<qint64>::max(),
                                qint64 *largestAsked = nullptr)
{
    return
        [&text, pieceSize, largestAsked](qint64 offset, char *buffer, qint64 capacity) -> qint64 {
            if (largestAsked)
                *largestAsked = qMax(*largestAsked, capacity);
            const qint64 size = qBound<qint64>(0, qMin(capacity, pieceSize), text.size() - offset);
            std::memcpy(buffer, text.constData() + offset, size_t(size));
            return size;
        };
}

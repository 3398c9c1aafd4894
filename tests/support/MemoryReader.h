// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

#include <QByteArrayView>

// Reads `text` as a file that hands out at most `pieceSize` bytes a read, so that a reader's
// every mark is also met cut between two reads. `largestAsked`, when given, keeps the most bytes
// one read asked for. The bytes the view points at must outlive the reader.
tovrell::ReadAt readerInPieces(QByteArrayView text, qint64 pieceSize,
                               qint64 *largestAsked = nullptr);

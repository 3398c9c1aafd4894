// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

#include <QByteArray>

namespace tovrell {

// Writes the text from `offset` on with every CR LF, lone CR and lone LF made CR LF, a piece
// at a time; a CR that ends one piece is paired with an LF that starts the next.
bool writeNormalised(const ReadAt &read, qint64 offset, const WritePiece &write,
                     qint64 pieceSize = DefaultPieceSize);

// Writes `head` followed by the page `read` gives from `cut` on (where the reading the user was
// shown ended its head), with its line breaks made CR LF. Never holds more than a few pieces of
// the page. False with errno set when a read or a write fails.
bool writeMerged(const QByteArray &head, qint64 cut, const ReadAt &read, const WritePiece &write,
                 qint64 pieceSize = DefaultPieceSize);

} // namespace tovrell

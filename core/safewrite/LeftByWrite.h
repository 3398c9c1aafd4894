// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"
#include "safewrite/RecordedPiece.h"

namespace tovrell {

// A file's bytes, and how many there are.
struct FileBytes
{
    ReadAt read;
    qint64 size = 0;
};

// Whether `file` holds nothing but what a write in place can have left wherever it was cut off:
// the bytes of `before` (the page as the write found it: its backup) where the write has not
// been, and where it has, part by part, either those or the new bytes `pieces` records; and a
// size the write can leave (the old one, the end of a piece, the edge of a page of the file).
// The bytes of `target` count anywhere, and its size too: they are what putting a page back
// writes, so they are what such a restore leaves when it is cut off in its turn, and writing
// them again loses nothing. A change made by anyone else shows, whatever the file's size and
// modification time say, unless it put back bytes the page held before or was to hold.
bool isLeftByWrite(const FileBytes &file, const FileBytes &before, const FileBytes &target,
                   PieceReader &pieces);

} // namespace tovrell

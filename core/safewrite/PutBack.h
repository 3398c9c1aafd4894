// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"
#include "safewrite/DiskWrites.h"

namespace tovrell {

// Writes a backup's `size` bytes over the page open as `pageFd`, from its start, a piece at a
// time, then cuts the page to that length and syncs it. It takes no backup of its own: the
// backup it reads is the safe copy, and stays until the page is whole. Cut off anywhere, it
// leaves each page of the file whole, as the backup has it or as it was, which the check of an
// interrupted write takes (isLeftByWrite). False with errno set when any of it fails.
bool putBack(int pageFd, const ReadAt &backup, qint64 size, DiskWrites &disk);

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"
#include "safewrite/DiskWrites.h"
#include "safewrite/TicketLease.h"

namespace tovrell {

// Writes a backup's `size` bytes over the page open as `pageFd`, from its start, cuts the page to
// that length and syncs it; every write within the backup ticket's `lease`. It takes no backup
// of its own: the backup it reads is the safe copy, and stays until the page is whole. False
// with errno set when any of it fails.
bool putBack(int pageFd, const ReadAt &backup, qint64 size, TicketLease &lease, DiskWrites &disk);

} // namespace tovrell

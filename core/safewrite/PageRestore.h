// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "safewrite/DiskWrites.h"
#include "safewrite/InterruptedWrites.h"

namespace tovrell {

// How putting a page back from an interrupted write's backup ended.
struct RestoreOutcome
{
    enum class Kind
    {
        Restored,     // the page holds the backup's bytes again; the backup is deleted, and so
                      // are later backups of the same page
        Busy,         // another copy of the program holds the backup or the page; nothing done
        BackupGone,   // the backup (or its ticket) is no longer there; the page is left as it is
        Damaged,      // the backup is not what its ticket recorded: never restored, kept
        Changed,      // the page is not the one the write left (another file, gone, or changed
                      // since): not written over; the backup is kept
        Unverifiable, // the backup's ticket (or a later one's), of the program's first
                      // version, records too little to check the page: not written over; the
                      // backup is kept
        BrokeOff,     // putting it back failed, for `error` (errno); the backup is kept and the
                      // write is offered again
    };

    Kind kind = Kind::BrokeOff;
    int error = 0; // BrokeOff
};

// Puts the backup's bytes back into the page the interrupted write left, in place, so every
// link, the owner and the attributes stay. It takes no backup of its own: the backup is the safe
// copy, and it and its ticket stay until the page is whole, so a restore that is cut off in its
// turn is offered again. The page must be the very file the ticket names (same real path, device
// and inode) and hold nothing but what the write can have left: read part by part, each as the
// backup has it or as the ticket records the write's new bytes (isLeftByWrite), whatever its size
// and modification time say. Of several interrupted writes of one page only the oldest is
// put back, and the later ones are settled with it: each backed up the page as the one before
// left it, so the oldest holds the original. A later one is never put back while an older one is
// there (Changed).
RestoreOutcome restoreInterruptedPage(const InterruptedWrite &write,
                                      DiskWrites &disk = DiskWrites::system());

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"
#include "posix/UniqueFd.h"

#include <QString>

namespace tovrell {

// Writes the new content into `out`, reading whatever it needs of the file's current
// bytes from `original`. False with errno set when a read or write fails.
using NewContent = std::function<bool(const ReadAt &original, const WritePiece &out)>;

// How a safe write ended, and what it leaves the caller.
struct WriteOutcome
{
    enum class Kind
    {
        Written,
        CannotOpen,    // not a regular file, or not there (where it must be); nothing written
        Refused,       // read-only, or cannot be created; nothing written
        BrokeOff,      // the write failed; the file holds its original bytes (or, when only
                       // the folder's sync after the rename failed, the new ones)
        KeptAside,     // the write failed and the original could not be put back: it is whole
                       // in `backupPath`
        Busy,          // another copy of the program went on writing the page; nothing written
        NoBackup,      // the page was to be written in place, but its backup could not be made
                       // in the folder `backupPath`, for `error` (errno); nothing written. EPERM:
                       // the folder is not the user's alone, so no backup is kept there
        Changed,       // the page is no longer the one the caller read (its precondition failed,
                       // or another program changed it before anything went in): nothing written
        ChangedMidway, // another program changed the page while it was written in place: the
                       // write stopped there, and the page holds that program's change beside
                       // part of the new content. The original is whole in `backupPath`, whose
                       // ticket stays: it is offered at the next start, and put back only over a
                       // page that holds nothing of that change
    };

    Kind kind = Kind::Refused;
    // Written: a read-only descriptor on the file that now holds the new content (the same
    // inode). A descriptor, not a file object, so it may be handed to any thread.
    UniqueFd written;
    QString backupPath; // KeptAside, NoBackup, ChangedMidway
    int error = 0;      // NoBackup

    static WriteOutcome of(Kind kind)
    {
        WriteOutcome outcome;
        outcome.kind = kind;
        return outcome;
    }
};

} // namespace tovrell

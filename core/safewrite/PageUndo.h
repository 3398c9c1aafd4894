// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "safewrite/DiskWrites.h"
#include "safewrite/LeftUndoCopies.h"
#include "safewrite/UndoSession.h"
#include "safewrite/WriteOutcome.h"

#include <QString>
#include <vector>

namespace tovrell {

// How putting one page back from the copy Undo kept ended.
struct UndoOutcome
{
    enum class Kind
    {
        Undone,      // the page holds the copy's bytes again, with its modification time; the
                     // copy is deleted and its ticket let go
        Busy,        // another copy of the program holds the copy; nothing done
        CopyGone,    // the copy or its ticket is no longer there; the page is left as it is
        CopyDamaged, // the copy is not what its ticket recorded: never used, kept
        Changed,     // the page is no longer what the write left (changed, replaced, gone): it
                     // is left alone and the copy kept
        WriteFailed, // putting it back failed as `write` says; the copy is kept
    };

    Kind kind = Kind::CopyGone;
    QString page; // its real path
    QString copy;
    WriteOutcome write; // WriteFailed
};

// Undo: puts back every page the session kept a copy of, the newest write first, through the
// safe writer (by a rename or in place, under the page's lock, its owner, mode, access list and
// attributes carried), then sets its modification time back. Only a page that is still what the
// write left (its size, owner, group, mode and the checksum of all its bytes) is written over,
// and only from a copy that is what its ticket recorded; a page that already holds the copy's
// bytes is left as it is, and its copy deleted. A copy that could not be used stays, named in
// its outcome, until release(); an older write of the same page is then not undone either. One
// outcome per page, in the order of its newest write.
std::vector<UndoOutcome> undoWrites(UndoSession &session, DiskWrites &disk = DiskWrites::system());

// The same for one copy a session nobody holds left behind (findLeftUndoCopies); Busy while
// another copy of the program holds it.
UndoOutcome undoLeftCopy(const LeftUndoCopy &copy, DiskWrites &disk = DiskWrites::system());

} // namespace tovrell

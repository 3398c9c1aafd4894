// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "safewrite/DiskWrites.h"
#include "safewrite/PageWatch.h"
#include "safewrite/ResolvedTarget.h"
#include "safewrite/WriteOutcome.h"

namespace tovrell {

// Writes the new content over the file itself, so everything about the file but its bytes
// stays: every hard link, the owner, the access list. For when a new file cannot take the
// page's place. First the original is copied, streamed and synced, into a backup file in
// the user's own folder; the new content is then made from that backup and written over the
// page (PageOverwrite), cut to length and synced. The backup is deleted once the page is
// whole; if the write fails, the original is put back from it, and if even that fails the
// backup stays, for the user to recover the page from.
// Another program may write the page meanwhile, taking no notice of its lock. A change made
// while the backup is taken leaves the page untouched (Changed). A change seen once the page is
// being written stops the write where it is (ChangedMidway): putting the original back, or
// writing on, would undo that program's change, and the page, part new, part the other
// program's, is left to the user with the original whole in the backup, which stays to be
// offered at the next start and is never put back over that change.
class InPlaceWrite
{
public:
    // backupFolder: created (private to the user) when missing. A folder that is not the
    // user's alone is not used: the write ends NoBackup with EPERM, nothing written.
    InPlaceWrite(const ResolvedTarget &target, DiskWrites &disk, const QString &backupFolder);

    WriteOutcome write(const NewContent &content, PageWatch &watch);

private:
    const ResolvedTarget &m_target;
    DiskWrites &m_disk;
    QString m_backupFolder;
};

} // namespace tovrell

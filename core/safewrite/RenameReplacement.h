// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/UniqueFd.h"
#include "safewrite/DiskWrites.h"
#include "safewrite/PageWatch.h"
#include "safewrite/ResolvedTarget.h"
#include "safewrite/TemporaryTicket.h"
#include "safewrite/WriteOutcome.h"

#include <functional>

namespace tovrell {

// Replaces a file by a new one written beside it: a temporary file in the same folder takes
// the whole new content and is synced and closed, every result checked, and only then is it
// renamed over the file, which is never cut short. The rename happens only while the name
// still belongs to the file that was read and that file is unchanged (PageWatch): a change made
// meanwhile by another program is kept, and the temporary file dropped. The folder is synced
// after the rename. The temporary file has
// no name until it is whole where the file system allows it; every name it takes is recorded in
// a ticket in the backup folder before it is taken (TemporaryTicket).
class RenameReplacement
{
public:
    // backupFolder: where a named temporary file is recorded; `ticket`: the ticket it is recorded
    // in, when the write shares one (a session's), else one of its own.
    RenameReplacement(const ResolvedTarget &target, DiskWrites &disk, const QString &backupFolder,
                      TemporaryTicket *ticket = nullptr);
    ~RenameReplacement(); // removes the temporary file when it did not replace the page

    // Creates the temporary file; for an existing file it takes the file's owner, mode,
    // access list and attributes. False when the folder refuses a new file or the metadata
    // cannot all be carried over; nothing is left behind then.
    bool prepare();

    // `watch`: the page's, checked last before the rename.
    WriteOutcome commit(const NewContent &content, const PageWatch &watch);

private:
    bool createTemporary(mode_t mode);
    bool createNamedTemporary(mode_t mode);
    // Gives the unnamed temporary file a name, before it replaces the page.
    bool nameTemporary();
    // Takes a new name for the temporary file with `take`, recorded in a ticket first.
    bool takeRecordedName(const std::function<bool(const QByteArray &name)> &take);
    void removeTemporary();
    WriteOutcome brokeOff();

    const ResolvedTarget &m_target;
    DiskWrites &m_disk;
    QString m_backupFolder;
    TemporaryTicket m_ownTicket;
    TemporaryTicket &m_ticket; // for a named temporary file, while it is there
    QByteArray m_temporaryName;
    UniqueFd m_temporary;
};

} // namespace tovrell

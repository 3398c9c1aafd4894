// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/UniqueFd.h"
#include "safewrite/BackupFolder.h"

#include <QByteArray>
#include <QString>

namespace tovrell {

// A write by rename gives its temporary file a name beside the page: just before the rename, or
// from the start where the file system cannot make a file without a name. Its ticket, in the
// backup folder ("page.htm.k3x9a.temp"), records that file's real path before the name is taken,
// and is locked while its writer lives; the search at
// the next start deletes a temporary file whose writer was cut off (clearTemporary), so none is
// left in the user's folder. Its text:
//
//   tovrell temporary ticket 1
//   path 2f686f6d652f...     the temporary file's real path, in hex
class TemporaryTicket
{
public:
    static constexpr const char *Ending = ".temp";
    static constexpr const char *NewEnding = ".temp.new"; // while the ticket is written

    ~TemporaryTicket(); // removes the ticket

    // Records the temporary file at `path` in the folder `backupFolder` (made private when
    // missing). False with errno set when the ticket cannot be made; nothing is left then.
    bool record(const QString &backupFolder, const QByteArray &fileName, const QByteArray &path);
    // Deletes the ticket, once the temporary file took the page's place or was removed.
    void remove();

private:
    BackupFolder m_folder;
    UniqueFd m_ticket;
    QByteArray m_name;
};

// For the search: when the ticket `name` in `folder` is one nobody holds, deletes the temporary
// file it records (a regular file of the user's own, reached without following a link), then the
// ticket. A ticket of another kind, owner or format is left alone.
void clearTemporary(const BackupFolder &folder, const QByteArray &name);

} // namespace tovrell

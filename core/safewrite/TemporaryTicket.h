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
//   path 2f686f6d652f...     the temporary file's real path, in hex; no such line while the
//                            ticket records none
//
// A ticket made for one write is deleted once its file is settled. The writes of an undo session
// share one ticket ("undo.k3x9a.temp"), made by the first and rewritten in place by each after
// it: a batch of pages makes one file for them all, not one a page.
class TemporaryTicket
{
public:
    static constexpr const char *Ending = ".temp";
    static constexpr const char *NewEnding = ".temp.new"; // while the ticket is written

    // For one write, named after its page.
    TemporaryTicket() = default;
    // For the writes of one session, whose files are named after `stem`.
    explicit TemporaryTicket(const QByteArray &stem) : m_stem(stem) {}
    ~TemporaryTicket(); // deletes the ticket
    TemporaryTicket(const TemporaryTicket &) = delete;
    TemporaryTicket &operator=(const TemporaryTicket &) = delete;

    // Records the temporary file at `path` in the folder `backupFolder` (made private when
    // missing). False with errno set when the ticket cannot be made; nothing is left then.
    bool record(const QString &backupFolder, const QByteArray &fileName, const QByteArray &path);
    // The temporary file took the page's place or was removed: a ticket for one write is
    // deleted, a shared one records nothing until the next write.
    void settle();
    // Deletes the ticket.
    void remove();

private:
    bool isShared() const { return !m_stem.isEmpty(); }

    QByteArray m_stem; // a shared ticket's
    BackupFolder m_folder;
    UniqueFd m_ticket;
    QByteArray m_name;
    bool m_records = false; // the ticket records a temporary file
};

// For the search: when the ticket `name` in `folder` is one nobody holds, deletes the temporary
// file it records, if any (a regular file of the user's own, reached without following a link),
// then the ticket. A ticket of another kind, owner or format is left alone.
void clearTemporary(const BackupFolder &folder, const QByteArray &name);

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/UniqueFd.h"
#include "safewrite/BackupFolder.h"
#include "safewrite/BackupTicket.h"

#include <QByteArray>
#include <QString>
#include <sys/stat.h>

namespace tovrell {

// A private, synced copy of a page's original bytes, kept while the page is written in place,
// in a folder of the user's own and named after the page ("page.htm.k3x9a.orig"), so that the
// user can tell what it holds. Beside it a ticket ("page.htm.k3x9a.page", BackupTicket) records
// the page, and once the copy is whole, the copy's size and checksum. The ticket is in place
// before the copy is begun and goes before the copy does, and the writer holds a lock on it all
// the while: a ticket that nobody holds, beside a copy, belongs to a write that was cut off, and
// names the page that copy can make whole again (InterruptedWrites). While the page is written,
// each piece is recorded in the ticket before it goes in (RecordedPiece). A write kept for Undo
// keeps the copy once the page is whole, named by a ticket of the same stem in the undo session's
// file (UndoCopy).
class BackupFile
{
public:
    // The endings of a backup's files, and of a copy kept for Undo.
    static constexpr const char *TicketEnding = ".page";
    static constexpr const char *NewTicketEnding = ".page.new"; // while the ticket is written
    static constexpr const char *PartEnding = ".part";          // while the copy is made
    static constexpr const char *CopyEnding = ".orig";
    // An earlier version's undo ticket, a file of its own: its copy is left alone.
    static constexpr const char *UndoEnding = ".undo";

    // Opens the folder (made 0700 when missing; refused with EPERM when it is not the user's
    // alone), writes the ticket for the page, and makes an empty copy (0600). False with errno
    // set when any of it fails; nothing is left behind then.
    bool create(const QString &folder, const QByteArray &fileName, const QByteArray &pagePath,
                const struct stat &page);

    // Copies every byte of `sourceFd` into the copy, syncs it, gives it its final name, and
    // records its size and checksum in the ticket: only then may the page be touched.
    bool fill(int sourceFd);

    // Records in the ticket the `length` bytes at `data` that are to go into the page at
    // `offset`. Not synced. False with errno set when the ticket refuses them.
    bool recordPiece(qint64 offset, const char *data, qint64 length);

    int fd() const { return m_copy.get(); }
    qint64 size() const { return m_ticketContent.backupSize; }
    quint64 checksum() const { return m_ticketContent.backupChecksum; }
    QByteArray stem() const { return m_stem; } // "page.htm.k3x9a"
    QString path() const;                      // of the copy
    // Deletes the ticket, then the copy: once the page is whole again.
    void remove();
    // Deletes the ticket alone, once the page is whole again: an undo ticket names the copy,
    // which stays.
    void keepCopy();

private:
    BackupFolder m_folder;
    BackupTicket m_ticketContent;
    UniqueFd m_ticket; // locked while this writer lives
    UniqueFd m_copy;
    QByteArray m_stem; // "page.htm.k3x9a"
    QByteArray m_copyName;
};

// False with errno EEXIST when a file of a backup or an undo copy with the stem is in `folder`.
bool isStemFree(const BackupFolder &folder, const QByteArray &stem);

// Copies every byte of `sourceFd` into `copyFd` (from where each stands), and counts them and
// takes their checksum on the way. False with errno set when a read or a write fails.
bool copyCounted(int sourceFd, int copyFd, qint64 &size, quint64 &checksum);

} // namespace tovrell

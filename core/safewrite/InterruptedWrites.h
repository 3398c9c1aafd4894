// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"
#include "posix/UniqueFd.h"
#include "safewrite/BackupFolder.h"
#include "safewrite/BackupTicket.h"
#include "safewrite/LeftByWrite.h"

#include <QList>
#include <QString>
#include <optional>
#include <sys/stat.h>

namespace tovrell {

// A page whose write in place was cut off (the program killed, the power gone): the page may
// be mixed, and its original bytes are in the backup.
struct InterruptedWrite
{
    enum class Backup
    {
        Whole,        // the backup has the size and checksum its ticket recorded
        Damaged,      // it has not (cut short, changed, gone): it is never restored, only kept
        Unverifiable, // whole, but its ticket, of an earlier version, records nothing
                      // of what the write put into the page, so the page cannot be checked:
                      // never restored, only kept
    };

    QString page;   // the page's real path
    QString backup; // the copy of its original bytes
    Backup state = Backup::Whole;
    qint64 madeNs = 0; // when the write began, by the system's clock
};

// The writes whose backups in `folder` no running copy of the program holds, the oldest first:
// of two for one page, the older holds the original. Only tickets of this program's making are
// taken: regular files of the user's own (a pipe or a link is passed over, never waited on) in
// the format BackupTicket reads. What is left of writes that never touched the page, or that
// ended but were cut off while clearing up, is deleted, and so are the named temporary files of
// writes by rename that were cut off (TemporaryTicket). A folder that is not the user's alone
// is not searched: nothing is found, and `refusedFor`, when given, is set to EPERM (else to
// the error that kept the folder from being read, ENOENT for none, or 0).
QList<InterruptedWrite> findInterruptedWrites(const QString &folder, int *refusedFor = nullptr);

// An interrupted write's backup and ticket, held while its page is put back, so that no other
// copy of the program offers or restores it meanwhile.
class HeldBackup
{
public:
    // Nothing, with errno EWOULDBLOCK, when another copy holds it; with another errno when it
    // is gone or no backup of this program's making.
    static std::optional<HeldBackup> hold(const InterruptedWrite &write);

    const BackupTicket &ticket() const { return m_ticketContent; }
    // Whether the backup has the size and checksum the ticket recorded.
    bool isWhole() const;
    // The backup's bytes: the page as the write found it.
    FileBytes copy() const { return {readerAt(m_copy.get()), m_ticketContent.backupSize}; }
    // The pieces the write recorded in the ticket.
    PieceReader pieces() const;
    // Deletes the ticket, then the copy: once the page is whole again.
    void discard();

private:
    HeldBackup() = default;

    BackupFolder m_folder;
    UniqueFd m_ticket;
    UniqueFd m_copy;
    BackupTicket m_ticketContent;
    QByteArray m_ticketName;
    QByteArray m_copyName;
};

// The real path of the file `path` names (links and ".." resolved), as InterruptedWrite::page
// holds it; empty when there is none.
QString realPathOf(const QString &path);

} // namespace tovrell

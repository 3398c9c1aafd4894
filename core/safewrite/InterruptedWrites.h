// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"
#include "posix/UniqueFd.h"

#include <QList>
#include <QString>
#include <optional>

namespace tovrell {

// A page whose write in place was cut off (the program killed, the power gone): the page may
// be mixed, and its original bytes are whole in the backup.
struct InterruptedWrite
{
    QString page;   // the page's real path
    QString backup; // the copy of its original bytes
};

// The writes whose backups in `folder` no running copy of the program holds. What is left of
// writes that never began, or that ended but were cut off while clearing up, is deleted: the
// page is whole in those cases.
QList<InterruptedWrite> findInterruptedWrites(const QString &folder);

// An interrupted write's backup, held while its page is put back, so that no other copy of the
// program offers or restores it meanwhile.
class HeldBackup
{
public:
    // Nothing when another copy holds it or it is gone.
    static std::optional<HeldBackup> hold(const InterruptedWrite &write);

    // The backup's bytes.
    ReadAt copy() const { return readerAt(m_copy.get()); }
    // Deletes the ticket, then the copy: once the page is whole again.
    void discard();

private:
    HeldBackup() = default;

    UniqueFd m_folder;
    UniqueFd m_ticket;
    UniqueFd m_copy;
    QByteArray m_ticketName;
    QByteArray m_copyName;
};

// The real path of the file `path` names (links and ".." resolved), as InterruptedWrite::page
// holds it; empty when there is none.
QString realPathOf(const QString &path);

} // namespace tovrell

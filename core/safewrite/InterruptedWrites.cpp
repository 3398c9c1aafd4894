// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/InterruptedWrites.h"

#include "safewrite/BackupFile.h"
#include "safewrite/Checksum.h"
#include "safewrite/ResolvedTarget.h"
#include "safewrite/TemporaryTicket.h"
#include "safewrite/UndoSessionFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tovrell {

namespace {

std::optional<BackupTicket> readTicket(int fd)
{
    QByteArray bytes;
    if (!readPrefix(readerAt(fd), BackupTicket::LongestHeader, bytes))
        return std::nullopt;
    return BackupTicket::parse(bytes);
}

bool matchesTicket(int copyFd, const BackupTicket &ticket)
{
    return holdsRecordedBytes(copyFd, ticket.backupSize, ticket.backupChecksum);
}

// Looks at one ticket: offers its write, or clears away what a write that never touched its
// page left.
void takeTicket(const BackupFolder &folder, const QByteArray &name, const QByteArray &stem,
                QList<InterruptedWrite> &found)
{
    const UniqueFd ticketFd = folder.openLockedOwnFile(name);
    if (!ticketFd.isOpen())
        return; // a running copy is writing that page, or no ticket of ours
    const std::optional<BackupTicket> ticket = readTicket(ticketFd.get());
    if (!ticket)
        return;
    const QByteArray copyName = stem + BackupFile::CopyEnding;
    if (!ticket->hasBackup) {
        // Cut off before the copy was whole: the page was not yet touched.
        folder.remove(stem + BackupFile::PartEnding);
        folder.remove(copyName);
        folder.remove(name);
        return;
    }
    const UniqueFd copy = folder.openOwnFile(copyName, O_RDONLY);
    InterruptedWrite write;
    write.page = QFile::decodeName(ticket->pagePath);
    write.backup = folder.pathOf(copyName);
    write.madeNs = ticket->madeNs;
    write.state = !matchesTicket(copy.get(), *ticket) ? InterruptedWrite::Backup::Damaged
                  : ticket->recordsPieces             ? InterruptedWrite::Backup::Whole
                                                      : InterruptedWrite::Backup::Unverifiable;
    found.append(write);
}

} // namespace

QList<InterruptedWrite> findInterruptedWrites(const QString &folderPath, int *refusedFor)
{
    QList<InterruptedWrite> found;
    BackupFolder folder;
    const bool opened = folder.open(folderPath, BackupFolder::IfMissing::Fail);
    if (refusedFor)
        *refusedFor = opened ? 0 : errno;
    if (!opened)
        return found;
    const QList<QByteArray> names = folder.names();
    // Read after the names: a copy among them was made after its session's file named it.
    const QSet<QByteArray> keptForUndo = stemsNamedBySessions(folder, names);
    for (const QByteArray &name : names) {
        QByteArray stem;
        if (hasEnding(name, BackupFile::TicketEnding, stem)) {
            takeTicket(folder, name, stem, found);
        } else if (hasEnding(name, TemporaryTicket::Ending, stem)) {
            clearTemporary(folder, name);
        } else if (hasEnding(name, BackupFile::NewTicketEnding, stem) ||
                   hasEnding(name, TemporaryTicket::NewEnding, stem)) {
            // A ticket cut off while it was written: its write had not begun.
            if (folder.openLockedOwnFile(name).isOpen())
                folder.remove(name);
        } else if (hasEnding(name, BackupFile::PartEnding, stem) ||
                   hasEnding(name, BackupFile::CopyEnding, stem)) {
            // A copy whose ticket is gone: its write ended and the page is whole. A ticket
            // always comes before its copy, so one that is missing now is not still to come.
            // Beside anything else in the ticket's place, the copy is left alone, and so is one
            // an undo session names, or an undo ticket of an earlier version: it is kept for
            // Undo (UndoCopy).
            if (!folder.has(stem + BackupFile::TicketEnding) && !keptForUndo.contains(stem) &&
                !folder.has(stem + BackupFile::UndoEnding) && folder.isRegularFile(name))
                folder.remove(name);
        }
    }
    std::stable_sort(
        found.begin(), found.end(),
        [](const InterruptedWrite &a, const InterruptedWrite &b) { return a.madeNs < b.madeNs; });
    return found;
}

std::optional<HeldBackup> HeldBackup::hold(const InterruptedWrite &write)
{
    const QFileInfo backup(write.backup);
    const QByteArray copyName = QFile::encodeName(backup.fileName());
    QByteArray stem;
    HeldBackup held;
    if (!held.m_folder.open(backup.absolutePath(), BackupFolder::IfMissing::Fail))
        return std::nullopt;
    if (!hasEnding(copyName, BackupFile::CopyEnding, stem)) {
        errno = EINVAL;
        return std::nullopt;
    }
    held.m_ticketName = stem + BackupFile::TicketEnding;
    held.m_copyName = copyName;
    held.m_ticket = held.m_folder.openLockedOwnFile(held.m_ticketName);
    if (!held.m_ticket.isOpen())
        return std::nullopt;
    const std::optional<BackupTicket> ticket = readTicket(held.m_ticket.get());
    if (!ticket || !ticket->hasBackup) {
        errno = EINVAL;
        return std::nullopt;
    }
    held.m_ticketContent = *ticket;
    held.m_copy = held.m_folder.openOwnFile(copyName, O_RDONLY);
    return held;
}

PieceReader HeldBackup::pieces() const
{
    return PieceReader(readerAt(m_ticket.get()), m_ticketContent.piecesFrom,
                       m_ticketContent.backupSize);
}

bool HeldBackup::isWhole() const
{
    return matchesTicket(m_copy.get(), m_ticketContent);
}

void HeldBackup::discard()
{
    m_folder.remove(m_ticketName);
    m_folder.sync();
    m_folder.remove(m_copyName);
}

QString realPathOf(const QString &path)
{
    return QFile::decodeName(realPathOf(QFile::encodeName(path)));
}

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/LeftUndoCopies.h"

#include "posix/PieceIo.h"
#include "safewrite/BackupFile.h"
#include "safewrite/Checksum.h"
#include "safewrite/UndoSession.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace tovrell {

namespace {

std::optional<UndoTicket> readUndoTicket(int fd)
{
    QByteArray bytes;
    if (!readPrefix(readerAt(fd), UndoTicket::Longest, bytes))
        return std::nullopt;
    return UndoTicket::parse(bytes);
}

// Looks at one ticket: offers its copy, or clears away what a write that was not done, or a copy
// that is gone, left. `named` gathers the sessions the tickets that stay name.
void takeTicket(const BackupFolder &folder, const QByteArray &name, const QByteArray &stem,
                QSet<QByteArray> &named, QList<LeftUndoCopy> &found)
{
    const UniqueFd ticketFd = folder.openOwnFile(name, O_RDONLY);
    const std::optional<UndoTicket> ticket =
        ticketFd.isOpen() ? readUndoTicket(ticketFd.get()) : std::nullopt;
    if (!ticket)
        return; // no ticket of ours
    // A running copy holds its session, or is using this copy; a write in place cut off before its
    // end is an interrupted write, whose backup the copy is.
    if (UndoSession::isHeld(folder, ticket->session) ||
        ::flock(ticketFd.get(), LOCK_EX | LOCK_NB) != 0 ||
        folder.has(stem + BackupFile::TicketEnding)) {
        named.insert(ticket->session);
        return;
    }
    const QByteArray copyName = stem + BackupFile::CopyEnding;
    const UniqueFd copy = folder.openOwnFile(copyName, O_RDONLY);
    if (!ticket->hasWritten || (!copy.isOpen() && errno == ENOENT)) {
        // Cut off before the new page could take the old one's place, or the copy is gone:
        // nothing to put back.
        folder.remove(name);
        folder.remove(stem + BackupFile::PartEnding);
        folder.remove(copyName);
        return;
    }
    named.insert(ticket->session);
    LeftUndoCopy left;
    left.page = QFile::decodeName(ticket->pagePath);
    left.copy = folder.pathOf(copyName);
    left.whole = holdsRecordedBytes(copy.get(), ticket->copySize, ticket->copyChecksum);
    left.madeNs = ticket->madeNs;
    found.append(left);
}

} // namespace

QList<LeftUndoCopy> findLeftUndoCopies(const QString &folderPath, int *refusedFor)
{
    QList<LeftUndoCopy> found;
    BackupFolder folder;
    const bool opened = folder.open(folderPath, BackupFolder::IfMissing::Fail);
    if (refusedFor)
        *refusedFor = opened ? 0 : errno;
    if (!opened)
        return found;
    QSet<QByteArray> named;
    const QList<QByteArray> names = folder.names();
    for (const QByteArray &name : names) {
        QByteArray stem;
        if (hasEnding(name, BackupFile::UndoEnding, stem)) {
            takeTicket(folder, name, stem, named, found);
        } else if (hasEnding(name, BackupFile::NewUndoEnding, stem) ||
                   hasEnding(name, UndoSession::NewEnding, stem)) {
            // Cut off while it was written: nothing of it was used yet.
            if (folder.openLockedOwnFile(name).isOpen())
                folder.remove(name);
        }
    }
    // The lock files of sessions that ended holding nothing.
    for (const QByteArray &name : names) {
        QByteArray stem;
        if (hasEnding(name, UndoSession::Ending, stem) && !named.contains(name) &&
            folder.isRegularFile(name) && !UndoSession::isHeld(folder, name))
            folder.remove(name);
    }
    std::stable_sort(
        found.begin(), found.end(),
        [](const LeftUndoCopy &a, const LeftUndoCopy &b) { return a.madeNs > b.madeNs; });
    return found;
}

std::optional<HeldUndoCopy> HeldUndoCopy::hold(const QString &folder, const QByteArray &stem)
{
    HeldUndoCopy held;
    if (!held.m_folder.open(folder, BackupFolder::IfMissing::Fail))
        return std::nullopt;
    held.m_stem = stem;
    held.m_ticket = held.m_folder.openLockedOwnFile(stem + BackupFile::UndoEnding);
    if (!held.m_ticket.isOpen())
        return std::nullopt;
    const std::optional<UndoTicket> ticket = readUndoTicket(held.m_ticket.get());
    if (!ticket || !ticket->hasWritten) {
        errno = EINVAL;
        return std::nullopt;
    }
    held.m_ticketContent = *ticket;
    held.m_copy = held.m_folder.openOwnFile(stem + BackupFile::CopyEnding, O_RDONLY);
    return held;
}

std::optional<HeldUndoCopy> HeldUndoCopy::holdLeft(const LeftUndoCopy &copy)
{
    const QFileInfo copyFile(copy.copy);
    QByteArray stem;
    if (!hasEnding(QFile::encodeName(copyFile.fileName()), BackupFile::CopyEnding, stem)) {
        errno = EINVAL;
        return std::nullopt;
    }
    std::optional<HeldUndoCopy> held = hold(copyFile.absolutePath(), stem);
    if (held && UndoSession::isHeld(held->m_folder, held->ticket().session)) {
        errno = EWOULDBLOCK;
        return std::nullopt;
    }
    return held;
}

bool HeldUndoCopy::isWhole() const
{
    return holdsRecordedBytes(m_copy.get(), m_ticketContent.copySize, m_ticketContent.copyChecksum);
}

void HeldUndoCopy::discard()
{
    m_folder.remove(m_stem + BackupFile::UndoEnding);
    m_folder.remove(m_stem + BackupFile::CopyEnding);
}

bool releaseLeftCopy(const LeftUndoCopy &copy)
{
    std::optional<HeldUndoCopy> held = HeldUndoCopy::holdLeft(copy);
    if (held)
        held->discard();
    return held.has_value();
}

} // namespace tovrell

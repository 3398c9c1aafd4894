// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/LeftUndoCopies.h"

#include "safewrite/BackupFile.h"
#include "safewrite/Checksum.h"
#include "safewrite/UndoSession.h"
#include "safewrite/UndoSessionFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>

namespace tovrell {

namespace {

// Looks at the file of a session nobody holds: offers its copies, and clears away what writes that
// were not done, or copies that are gone, left. A session that keeps no copy after that goes.
void takeSession(const BackupFolder &folder, const QByteArray &name, QList<LeftUndoCopy> &found)
{
    UndoSessionFile session = UndoSessionFile::take(folder, name);
    if (!session.isOpen() || !session.tickets())
        return; // a running copy holds it, or no session file of ours
    qsizetype kept = 0;
    const QList<UndoTicket> tickets = *session.tickets(); // letting one go changes the file's list
    for (const UndoTicket &ticket : tickets) {
        // A write in place cut off before its end is an interrupted write, whose backup the copy
        // is: findInterruptedWrites offers it.
        if (folder.has(ticket.stem + BackupFile::TicketEnding)) {
            ++kept;
            continue;
        }
        const QByteArray copyName = ticket.stem + BackupFile::CopyEnding;
        const UniqueFd copy = folder.openOwnFile(copyName, O_RDONLY);
        if (!ticket.hasWritten || (!copy.isOpen() && errno == ENOENT)) {
            // Cut off before the new page could take the old one's place, or the copy is gone:
            // nothing to put back.
            session.letGo(ticket.stem);
            folder.remove(ticket.stem + BackupFile::PartEnding);
            folder.remove(copyName);
            continue;
        }
        ++kept;
        LeftUndoCopy left;
        left.page = QFile::decodeName(ticket.pagePath);
        left.copy = folder.pathOf(copyName);
        left.whole = holdsRecordedBytes(copy.get(), ticket.copySize, ticket.copyChecksum);
        left.madeNs = ticket.madeNs;
        left.session = name;
        found.append(left);
    }
    if (kept == 0)
        folder.remove(name);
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
    for (const QByteArray &name : folder.names()) {
        QByteArray stem;
        if (hasEnding(name, UndoSessionFile::Ending, stem)) {
            takeSession(folder, name, found);
        } else if (hasEnding(name, UndoSessionFile::NewEnding, stem)) {
            // Cut off while it was made: nothing of it was used yet.
            if (folder.openLockedOwnFile(name).isOpen())
                folder.remove(name);
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const LeftUndoCopy &a, const LeftUndoCopy &b) {
        return a.madeNs > b.madeNs;
    });
    return found;
}

std::optional<HeldUndoCopy> HeldUndoCopy::hold(const UndoSession &session, const UndoTicket &ticket)
{
    HeldUndoCopy held;
    if (!held.m_folder.open(session.folderPath(), BackupFolder::IfMissing::Fail))
        return std::nullopt;
    held.m_session = session.file();
    held.m_ticket = ticket;
    held.m_copy = held.m_folder.openOwnFile(ticket.stem + BackupFile::CopyEnding, O_RDONLY);
    return held;
}

std::optional<HeldUndoCopy> HeldUndoCopy::holdLeft(const LeftUndoCopy &copy)
{
    const QFileInfo copyFile(copy.copy);
    QByteArray stem;
    HeldUndoCopy held;
    if (!hasEnding(QFile::encodeName(copyFile.fileName()), BackupFile::CopyEnding, stem)) {
        errno = EINVAL;
        return std::nullopt;
    }
    if (!held.m_folder.open(copyFile.absolutePath(), BackupFolder::IfMissing::Fail))
        return std::nullopt;
    UndoSessionFile session = UndoSessionFile::take(held.m_folder, copy.session);
    if (!session.isOpen())
        return std::nullopt;
    const QList<UndoTicket> tickets = session.tickets().value_or(QList<UndoTicket>());
    const auto ticket =
        std::find_if(tickets.cbegin(), tickets.cend(),
                     [&stem](const UndoTicket &t) { return t.stem == stem && t.hasWritten; });
    if (ticket == tickets.cend()) {
        errno = ENOENT;
        return std::nullopt;
    }
    held.m_ticket = *ticket;
    held.m_session = std::make_shared<UndoSessionFile>(std::move(session));
    held.m_leftSession = copy.session;
    held.m_copy = held.m_folder.openOwnFile(stem + BackupFile::CopyEnding, O_RDONLY);
    return held;
}

bool HeldUndoCopy::isWhole() const
{
    return holdsRecordedBytes(m_copy.get(), m_ticket.copySize, m_ticket.copyChecksum);
}

void HeldUndoCopy::discard()
{
    m_session->letGo(m_ticket.stem);
    m_folder.remove(m_ticket.stem + BackupFile::CopyEnding);
    if (!m_leftSession.isEmpty() && m_session->tickets() && m_session->tickets()->isEmpty())
        m_folder.remove(m_leftSession);
}

bool releaseLeftCopy(const LeftUndoCopy &copy)
{
    std::optional<HeldUndoCopy> held = HeldUndoCopy::holdLeft(copy);
    if (held)
        held->discard();
    return held.has_value();
}

} // namespace tovrell

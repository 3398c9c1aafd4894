// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/TemporaryTicket.h"

#include "posix/PieceIo.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrell {

namespace {

const QByteArray TemporaryFirstLine = "tovrell temporary ticket 1\n";
const qint64 LongestTicket = 64 * 1024;

QByteArray contentFor(const QByteArray &path)
{
    return TemporaryFirstLine + "path " + path.toHex() + '\n';
}

// The path the ticket records; empty when it records none. Nothing when it is no ticket of this
// kind.
std::optional<QByteArray> recordedPath(const QByteArray &content)
{
    if (content == TemporaryFirstLine)
        return QByteArray();
    if (!content.startsWith(TemporaryFirstLine) || !content.endsWith('\n'))
        return std::nullopt;
    const QByteArray line = content.mid(TemporaryFirstLine.size()).chopped(1);
    if (!line.startsWith("path ") || line.contains('\n'))
        return std::nullopt;
    const QByteArray path = QByteArray::fromHex(line.mid(5));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// Rewrites the whole of an open ticket. A ticket cut off in the middle reads as no ticket of this
// kind, and the search leaves it alone: its writer had not yet named its file.
bool rewrite(int ticket, const QByteArray &content)
{
    return ::pwrite(ticket, content.constData(), size_t(content.size()), 0) == content.size() &&
           ::ftruncate(ticket, content.size()) == 0;
}

} // namespace

TemporaryTicket::~TemporaryTicket()
{
    remove();
}

bool TemporaryTicket::record(const QString &backupFolder, const QByteArray &fileName,
                             const QByteArray &path)
{
    if (m_ticket.isOpen() && isShared()) {
        m_records = rewrite(m_ticket.get(), contentFor(path));
        return m_records;
    }
    if (!m_folder.open(backupFolder, BackupFolder::IfMissing::Create))
        return false;
    // Not synced: the ticket is there for a program killed or crashed, whose written files the
    // system keeps; after a power cut a stray temporary file is litter, never a loss.
    QByteArray stem;
    if (isShared()) {
        m_ticket = m_folder.createTicketAt(m_stem, NewEnding, Ending, contentFor(path));
        stem = m_stem;
    } else {
        m_ticket = m_folder.createTicket(
            fileName + '.', NewEnding, Ending, contentFor(path), false,
            [](const QByteArray &) { return true; }, stem);
    }
    if (!m_ticket.isOpen())
        return false;
    m_name = stem + Ending;
    m_records = true;
    return true;
}

void TemporaryTicket::settle()
{
    if (!m_records)
        return;
    m_records = false;
    if (!isShared() || !rewrite(m_ticket.get(), TemporaryFirstLine))
        remove();
}

void TemporaryTicket::remove()
{
    if (!m_name.isEmpty())
        m_folder.remove(m_name);
    m_ticket.close();
    m_name.clear();
    m_records = false;
}

void clearTemporary(const BackupFolder &folder, const QByteArray &name)
{
    const UniqueFd ticket = folder.openOwnFile(name, O_RDONLY);
    if (!ticket.isOpen() || ::flock(ticket.get(), LOCK_EX | LOCK_NB) != 0)
        return; // its writer is at work, or no ticket of ours
    QByteArray content;
    if (!readPrefix(readerAt(ticket.get()), LongestTicket, content))
        return;
    const std::optional<QByteArray> path = recordedPath(content);
    if (!path)
        return;
    struct stat status;
    if (!path->isEmpty() && ::lstat(path->constData(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == ::geteuid())
        ::unlink(path->constData());
    folder.remove(name);
}

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/TemporaryTicket.h"

#include "posix/PieceIo.h"

#include <cerrno>
#include <fcntl.h>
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

// The path the ticket records; empty when it is no ticket of this kind.
QByteArray recordedPath(const QByteArray &content)
{
    if (!content.startsWith(TemporaryFirstLine) || !content.endsWith('\n'))
        return QByteArray();
    const QByteArray line = content.mid(TemporaryFirstLine.size()).chopped(1);
    if (!line.startsWith("path ") || line.contains('\n'))
        return QByteArray();
    return QByteArray::fromHex(line.mid(5));
}

} // namespace

TemporaryTicket::~TemporaryTicket()
{
    remove();
}

bool TemporaryTicket::record(const QString &backupFolder, const QByteArray &fileName,
                             const QByteArray &path)
{
    if (!m_folder.open(backupFolder, BackupFolder::IfMissing::Create))
        return false;
    // Not synced: the ticket is there for a program killed or crashed, whose written files the
    // system keeps; after a power cut a stray temporary file is litter, never a loss.
    QByteArray stem;
    m_ticket = m_folder.createTicket(
        fileName + '.', NewEnding, Ending, contentFor(path), false,
        [](const QByteArray &) { return true; }, stem);
    if (!m_ticket.isOpen())
        return false;
    m_name = stem + Ending;
    return true;
}

void TemporaryTicket::remove()
{
    if (!m_name.isEmpty())
        m_folder.remove(m_name);
    m_ticket.close();
    m_name.clear();
}

void clearTemporary(const BackupFolder &folder, const QByteArray &name)
{
    const UniqueFd ticket = folder.openOwnFile(name, O_RDONLY);
    if (!ticket.isOpen() || ::flock(ticket.get(), LOCK_EX | LOCK_NB) != 0)
        return; // its writer is at work, or no ticket of ours
    QByteArray content;
    if (!readPrefix(readerAt(ticket.get()), LongestTicket, content))
        return;
    const QByteArray path = recordedPath(content);
    if (path.isEmpty())
        return;
    struct stat status;
    if (::lstat(path.constData(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == ::geteuid())
        ::unlink(path.constData());
    folder.remove(name);
}

} // namespace tovrell

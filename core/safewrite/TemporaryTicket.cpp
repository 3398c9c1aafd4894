// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/TemporaryTicket.h"

#include "posix/PieceIo.h"
#include "posix/PosixFile.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrell {

namespace {

const QByteArray FirstLine = "tovrell temporary ticket 1\n";
const qint64 LongestTicket = 64 * 1024;

QByteArray contentFor(const QByteArray &path)
{
    return FirstLine + "path " + path.toHex() + '\n';
}

// The path the ticket records; empty when it is no ticket of this kind.
QByteArray recordedPath(const QByteArray &content)
{
    if (!content.startsWith(FirstLine) || !content.endsWith('\n'))
        return QByteArray();
    const QByteArray line = content.mid(FirstLine.size()).chopped(1);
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
    const QByteArray content = contentFor(path);
    QByteArray newName;
    m_ticket =
        UniqueFd(posix::createUnique(m_folder.fd(), fileName + '.', NewEnding, 0600, newName));
    if (!m_ticket.isOpen())
        return false;
    // Written and locked under a name of its own, the ticket takes the name the search looks for
    // only once it is whole. Not synced: it is there for a program killed or crashed, whose
    // written files the system keeps; after a power cut a stray temporary file is litter, never
    // a loss.
    const QByteArray name = newName.chopped(qsizetype(qstrlen(NewEnding))) + Ending;
    if (::flock(m_ticket.get(), LOCK_EX) == 0 &&
        posix::writeFully(m_ticket.get(), content.constData(), content.size()) &&
        ::renameat2(m_folder.fd(), newName.constData(), m_folder.fd(), name.constData(),
                    RENAME_NOREPLACE) == 0) {
        m_name = name;
        return true;
    }
    const int error = errno;
    m_folder.remove(newName);
    m_ticket.close();
    errno = error;
    return false;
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/BackupFile.h"

#include "posix/PieceIo.h"
#include "posix/PosixFile.h"
#include "safewrite/Checksum.h"
#include "safewrite/PageIdentity.h"
#include "safewrite/RecordedPiece.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tovrell {

bool isStemFree(const BackupFolder &folder, const QByteArray &stem)
{
    struct stat status;
    for (const char *ending : {BackupFile::TicketEnding, BackupFile::PartEnding,
                               BackupFile::CopyEnding, BackupFile::UndoEnding}) {
        if (::fstatat(folder.fd(), (stem + ending).constData(), &status, AT_SYMLINK_NOFOLLOW) ==
            0) {
            errno = EEXIST;
            return false;
        }
        if (errno != ENOENT)
            return false;
    }
    return true;
}

bool copyCounted(int sourceFd, int copyFd, qint64 &size, quint64 &checksum)
{
    CheckedPieces copy([copyFd](const char *data, qint64 length) {
        return posix::writeFully(copyFd, data, length);
    });
    const bool copied = copyPieces(readerAt(sourceFd), 0, copy.piece());
    size = copy.size();
    checksum = copy.checksum();
    return copied;
}

bool BackupFile::create(const QString &folder, const QByteArray &fileName,
                        const QByteArray &pagePath, const struct stat &page)
{
    if (!m_folder.open(folder, BackupFolder::IfMissing::Create))
        return false;
    m_ticketContent.madeNs = nowNs();
    m_ticketContent.device = page.st_dev;
    m_ticketContent.inode = page.st_ino;
    m_ticketContent.pageSize = page.st_size;
    m_ticketContent.pageModifiedNs = modifiedNsOf(page);
    m_ticketContent.pagePath = pagePath;

    // The ticket is written and locked under a name of its own, and only then takes the name
    // the search for interrupted writes looks for.
    m_ticket = m_folder.createTicket(
        fileName + '.', NewTicketEnding, TicketEnding, m_ticketContent.header(), true,
        [this](const QByteArray &stem) { return isStemFree(m_folder, stem); }, m_stem);
    if (!m_ticket.isOpen()) {
        m_stem.clear();
        return false;
    }
    m_copyName = m_stem + PartEnding;
    m_copy = UniqueFd(::openat(m_folder.fd(), m_copyName.constData(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!m_copy.isOpen()) {
        const int error = errno;
        remove();
        errno = error;
        return false;
    }
    return true;
}

bool BackupFile::fill(int sourceFd)
{
    const int fd = m_copy.get();
    qint64 size = 0;
    quint64 checksum = 0;
    if (!copyCounted(sourceFd, fd, size, checksum) || ::fsync(fd) != 0)
        return false;
    const QByteArray finalName = m_stem + CopyEnding;
    if (::renameat(m_folder.fd(), m_copyName.constData(), m_folder.fd(), finalName.constData()) !=
            0 ||
        !m_folder.sync())
        return false;
    m_copyName = finalName;
    m_ticketContent.backupSize = size;
    m_ticketContent.backupChecksum = checksum;
    m_ticketContent.hasBackup = true;
    const QByteArray line = m_ticketContent.backupLine();
    return posix::writeFully(m_ticket.get(), line.constData(), line.size()) &&
           ::fsync(m_ticket.get()) == 0;
}

bool BackupFile::recordPiece(qint64 offset, const char *data, qint64 length)
{
    const QByteArray lines =
        RecordedPiece::linesFor(offset, data, length, m_ticketContent.backupSize);
    return posix::writeFully(m_ticket.get(), lines.constData(), lines.size());
}

QString BackupFile::path() const
{
    return m_folder.pathOf(m_copyName);
}

void BackupFile::remove()
{
    if (m_stem.isEmpty())
        return;
    // Without its ticket a copy is no longer offered; a copy left by a crash between the two
    // deletions is cleared away by the next search.
    m_folder.remove(m_stem + TicketEnding);
    m_folder.sync();
    m_copy.close();
    m_folder.remove(m_copyName);
    m_ticket.close();
    m_stem.clear();
}

void BackupFile::keepCopy()
{
    if (m_stem.isEmpty())
        return;
    m_folder.remove(m_stem + TicketEnding);
    m_copy.close();
    m_ticket.close();
    m_stem.clear();
}

} // namespace tovrell

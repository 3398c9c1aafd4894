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

// False with errno EEXIST when a file of the stem is there.
bool BackupFile::isStemFree(const QByteArray &stem) const
{
    struct stat status;
    for (const char *ending : {TicketEnding, PartEnding, CopyEnding}) {
        if (::fstatat(m_folder.fd(), (stem + ending).constData(), &status, AT_SYMLINK_NOFOLLOW) ==
            0) {
            errno = EEXIST;
            return false;
        }
        if (errno != ENOENT)
            return false;
    }
    return true;
}

bool BackupFile::createTicket(const QByteArray &fileName)
{
    QByteArray stem;
    // Another backup's files may share the name's stem (whatever a random word is worth in a
    // process forked from another); only a stem nobody uses is taken.
    m_ticket = m_folder.createTicket(
        fileName + '.', NewTicketEnding, TicketEnding, m_ticketContent.header(), true,
        [this](const QByteArray &candidate) { return isStemFree(candidate); }, stem);
    if (!m_ticket.isOpen())
        return errno == EEXIST; // a stem in use: another is tried
    m_stem = stem;
    m_copyName = stem + PartEnding;
    return true;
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
    for (int attempt = 0; attempt < 100 && m_stem.isEmpty(); ++attempt) {
        if (!createTicket(fileName))
            return false;
    }
    if (m_stem.isEmpty()) {
        errno = EEXIST;
        return false;
    }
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
    Checksum checksum;
    const bool copied =
        copyPieces(readerAt(sourceFd), 0, [fd, &size, &checksum](const char *data, qint64 length) {
            size += length;
            checksum.add(data, length);
            return posix::writeFully(fd, data, length);
        });
    if (!copied || ::fsync(fd) != 0)
        return false;
    const QByteArray finalName = m_stem + CopyEnding;
    if (::renameat(m_folder.fd(), m_copyName.constData(), m_folder.fd(), finalName.constData()) !=
            0 ||
        !m_folder.sync())
        return false;
    m_copyName = finalName;
    m_ticketContent.backupSize = size;
    m_ticketContent.backupChecksum = checksum.value();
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

} // namespace tovrell

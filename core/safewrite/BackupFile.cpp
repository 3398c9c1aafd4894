// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/BackupFile.h"

#include "posix/PieceIo.h"
#include "posix/PosixFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrell {

namespace {

// A folder's sync may be unsupported (EINVAL) where the file system has nothing to do.
bool syncFolder(int folderFd)
{
    return ::fsync(folderFd) == 0 || errno == EINVAL;
}

} // namespace

// False with errno EEXIST when a file of the stem is there.
bool BackupFile::isStemFree(const QByteArray &stem) const
{
    struct stat status;
    for (const char *ending : {TicketEnding, PartEnding, CopyEnding}) {
        if (::fstatat(m_folder.get(), (stem + ending).constData(), &status, AT_SYMLINK_NOFOLLOW) ==
            0) {
            errno = EEXIST;
            return false;
        }
        if (errno != ENOENT)
            return false;
    }
    return true;
}

bool BackupFile::createTicket(const QByteArray &fileName, const QByteArray &pagePath)
{
    QByteArray newTicket;
    m_ticket = UniqueFd(
        posix::createUnique(m_folder.get(), fileName + '.', NewTicketEnding, 0600, newTicket));
    if (!m_ticket.isOpen())
        return false;
    const QByteArray stem = newTicket.chopped(qsizetype(qstrlen(NewTicketEnding)));
    // Another backup's files may share the name's stem (whatever a random word is worth in a
    // process forked from another); only a stem nobody uses is taken.
    const bool taken = isStemFree(stem) && ::flock(m_ticket.get(), LOCK_EX) == 0 &&
                       posix::writeFully(m_ticket.get(), pagePath.constData(), pagePath.size()) &&
                       ::fsync(m_ticket.get()) == 0 &&
                       ::renameat2(m_folder.get(), newTicket.constData(), m_folder.get(),
                                   (stem + TicketEnding).constData(), RENAME_NOREPLACE) == 0;
    const int error = errno;
    if (taken) {
        m_stem = stem;
        m_copyName = stem + PartEnding;
        return true;
    }
    ::unlinkat(m_folder.get(), newTicket.constData(), 0);
    m_ticket.close();
    errno = error;
    return error == EEXIST; // a stem in use: another is tried
}

bool BackupFile::create(const QString &folder, const QByteArray &fileName,
                        const QByteArray &pagePath)
{
    const QByteArray nativeFolder = QFile::encodeName(folder);
    if (!QFileInfo::exists(folder)) {
        QDir().mkpath(QFileInfo(folder).absolutePath());
        ::mkdir(nativeFolder.constData(), 0700);
    }
    m_folderPath = folder;
    m_folder =
        UniqueFd(::open(nativeFolder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!m_folder.isOpen())
        return false;

    // The ticket is written and locked under a name of its own, and only then takes the name
    // the search for interrupted writes looks for.
    for (int attempt = 0; attempt < 100 && m_stem.isEmpty(); ++attempt) {
        if (!createTicket(fileName, pagePath))
            return false;
    }
    if (m_stem.isEmpty()) {
        errno = EEXIST;
        return false;
    }
    m_copy = UniqueFd(::openat(m_folder.get(), m_copyName.constData(),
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
    m_size = 0;
    const bool copied =
        copyPieces(readerAt(sourceFd), 0, [this, fd](const char *data, qint64 size) {
            m_size += size;
            return posix::writeFully(fd, data, size);
        });
    if (!copied || ::fsync(fd) != 0)
        return false;
    const QByteArray finalName = m_stem + CopyEnding;
    if (::renameat(m_folder.get(), m_copyName.constData(), m_folder.get(), finalName.constData()) !=
        0)
        return false;
    m_copyName = finalName;
    return syncFolder(m_folder.get());
}

QString BackupFile::path() const
{
    return QDir(m_folderPath).filePath(QFile::decodeName(m_copyName));
}

void BackupFile::remove()
{
    if (m_stem.isEmpty())
        return;
    // Without its ticket a copy is no longer offered; a copy left by a crash between the two
    // deletions is cleared away by the next search.
    ::unlinkat(m_folder.get(), (m_stem + TicketEnding).constData(), 0);
    syncFolder(m_folder.get());
    m_copy.close();
    ::unlinkat(m_folder.get(), m_copyName.constData(), 0);
    m_ticket.close();
    m_stem.clear();
}

} // namespace tovrell

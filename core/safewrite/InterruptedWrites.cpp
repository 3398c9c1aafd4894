// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/InterruptedWrites.h"

#include "posix/PieceIo.h"
#include "posix/UniqueFd.h"
#include "safewrite/BackupFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrell {

namespace {

// A folder of backups, reached by its descriptor.
class BackupFolder
{
public:
    explicit BackupFolder(const QString &path)
        : m_path(path), m_fd(::open(QFile::encodeName(path).constData(),
                                    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
    {
    }

    bool isOpen() const { return m_fd.isOpen(); }
    int fd() const { return m_fd.get(); }
    QString pathOf(const QByteArray &name) const
    {
        return QDir(m_path).filePath(QFile::decodeName(name));
    }

    bool isRegularFile(const QByteArray &name) const
    {
        struct stat status;
        return ::fstatat(fd(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
               S_ISREG(status.st_mode);
    }

    void remove(const QByteArray &name) const { ::unlinkat(fd(), name.constData(), 0); }

    // The file, locked against the program's other copies; not open when one of them holds it.
    UniqueFd openLocked(const QByteArray &name) const
    {
        UniqueFd file(::openat(fd(), name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (file.isOpen() && ::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
            file.close();
        return file;
    }

private:
    QString m_path;
    UniqueFd m_fd;
};

QByteArray readAll(int fd)
{
    QByteArray bytes;
    copyPieces(readerAt(fd), 0, [&bytes](const char *data, qint64 size) {
        bytes.append(data, size);
        return true;
    });
    return bytes;
}

bool endsWith(const QByteArray &name, const char *ending, QByteArray &stem)
{
    if (!name.endsWith(ending))
        return false;
    stem = name.chopped(qsizetype(qstrlen(ending)));
    return !stem.isEmpty();
}

QString pageOf(int ticketFd)
{
    return QFile::decodeName(readAll(ticketFd));
}

} // namespace

QList<InterruptedWrite> findInterruptedWrites(const QString &folder)
{
    QList<InterruptedWrite> found;
    const BackupFolder backups(folder);
    if (!backups.isOpen())
        return found;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &entry : names) {
        const QByteArray name = QFile::encodeName(entry);
        QByteArray stem;
        if (endsWith(name, BackupFile::TicketEnding, stem)) {
            const UniqueFd ticket = backups.openLocked(name);
            if (!ticket.isOpen())
                continue; // a running copy is writing that page
            if (backups.isRegularFile(stem + BackupFile::CopyEnding)) {
                found.append({pageOf(ticket.get()), backups.pathOf(stem + BackupFile::CopyEnding)});
            } else {
                // Cut off before the copy was whole: the page was not yet touched.
                backups.remove(stem + BackupFile::PartEnding);
                backups.remove(name);
            }
        } else if (endsWith(name, BackupFile::NewTicketEnding, stem)) {
            if (backups.openLocked(name).isOpen())
                backups.remove(name);
        } else if (endsWith(name, BackupFile::PartEnding, stem) ||
                   endsWith(name, BackupFile::CopyEnding, stem)) {
            // A copy whose ticket is gone: its write ended and the page is whole. A ticket
            // always comes before its copy, so one that is missing now is not still to come.
            if (!backups.isRegularFile(stem + BackupFile::TicketEnding))
                backups.remove(name);
        }
    }
    return found;
}

std::optional<HeldBackup> HeldBackup::hold(const InterruptedWrite &write)
{
    const QFileInfo backup(write.backup);
    const BackupFolder backups(backup.absolutePath());
    const QByteArray copyName = QFile::encodeName(backup.fileName());
    QByteArray stem;
    if (!backups.isOpen() || !endsWith(copyName, BackupFile::CopyEnding, stem))
        return std::nullopt;
    HeldBackup held;
    held.m_ticketName = stem + BackupFile::TicketEnding;
    held.m_copyName = copyName;
    held.m_ticket = backups.openLocked(held.m_ticketName);
    held.m_copy =
        UniqueFd(::openat(backups.fd(), copyName.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!held.m_ticket.isOpen() || !held.m_copy.isOpen())
        return std::nullopt;
    held.m_folder = UniqueFd(::dup(backups.fd()));
    return held;
}

void HeldBackup::discard()
{
    ::unlinkat(m_folder.get(), m_ticketName.constData(), 0);
    ::fsync(m_folder.get());
    ::unlinkat(m_folder.get(), m_copyName.constData(), 0);
}

QString realPathOf(const QString &path)
{
    char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return QString();
    const QString real = QFile::decodeName(resolved);
    std::free(resolved);
    return real;
}

} // namespace tovrell

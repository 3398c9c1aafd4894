// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/BackupFolder.h"

#include "posix/PosixFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrell {

namespace {

// A folder counts as private when the effective user owns it and neither group nor others may
// write. Read bits do not matter, so 0755 passes and 0775 does not.
bool isPrivate(const struct stat &status)
{
    return status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

// m_path is kept even when opening fails. A missing folder's parents are made first. mkdir's own
// result is ignored, because a failure shows up in the open() that follows. O_NOFOLLOW refuses a
// link in the folder's place, and O_DIRECTORY refuses anything that is not a folder.
bool BackupFolder::open(const QString &path, IfMissing ifMissing)
{
    m_path = path;
    const QByteArray nativePath = QFile::encodeName(path);
    if (ifMissing == IfMissing::Create && !QFileInfo::exists(path)) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        ::mkdir(nativePath.constData(), 0700);
    }
    m_fd =
        UniqueFd(::open(nativePath.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (!m_fd.isOpen() || ::fstat(m_fd.get(), &status) != 0)
        return false;
    if (!isPrivate(status)) {
        m_fd.close();
        errno = EPERM;
        return false;
    }
    return true;
}

QString BackupFolder::pathOf(const QByteArray &name) const
{
    return QDir(m_path).filePath(QFile::decodeName(name));
}

QList<QByteArray> BackupFolder::names() const
{
    QList<QByteArray> names;
    // A second descriptor is opened on "." because fdopendir takes ownership of the one it gets
    // and closedir closes it, which leaves m_fd open. A folder that cannot be listed yields the
    // same empty list as an empty folder.
    const int listed = ::openat(m_fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *folder = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!folder) {
        if (listed >= 0)
            ::close(listed);
        return names;
    }
    while (const dirent *entry = ::readdir(folder)) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(folder);
    return names;
}

UniqueFd BackupFolder::openOwnFile(const QByteArray &name, int flags) const
{
    UniqueFd file(
        ::openat(m_fd.get(), name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    // The checks run on the opened descriptor, so what is checked is what is returned. A file that
    // fails them is closed and reported as EPERM, which also replaces the errno of a failing
    // fstat.
    if (file.isOpen() && (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
                          status.st_uid != ::geteuid())) {
        file.close();
        errno = EPERM;
    }
    return file;
}

UniqueFd BackupFolder::openLockedOwnFile(const QByteArray &name) const
{
    UniqueFd file = openOwnFile(name, O_RDONLY);
    // With LOCK_NB, a lock held elsewhere fails at once with EWOULDBLOCK. errno is saved around
    // close() so that reason survives.
    if (file.isOpen() && ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        file.close();
        errno = error;
    }
    return file;
}

bool BackupFolder::isRegularFile(const QByteArray &name) const
{
    struct stat status;
    // A link is not followed, so a link counts as not regular.
    return ::fstatat(m_fd.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(status.st_mode);
}

bool BackupFolder::has(const QByteArray &name) const
{
    struct stat status;
    // Any failure other than ENOENT, such as EACCES, counts as having the name, so a name in doubt
    // is treated as taken.
    return ::fstatat(m_fd.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 ||
           errno != ENOENT;
}

// Errors from unlinkat are ignored.
void BackupFolder::remove(const QByteArray &name) const
{
    ::unlinkat(m_fd.get(), name.constData(), 0);
}

bool BackupFolder::sync() const
{
    return posix::syncFolder(m_fd.get());
}

bool hasEnding(const QByteArray &name, const char *ending, QByteArray &stem)
{
    // For example, "page.htm.k3x9a.orig" with ".orig" sets stem to "page.htm.k3x9a". The name
    // ".orig" alone leaves an empty stem and returns false.
    if (!name.endsWith(ending))
        return false;
    stem = name.chopped(qsizetype(qstrlen(ending)));
    return !stem.isEmpty();
}

bool BackupFolder::nameTicket(UniqueFd &ticket, const QByteArray &newName, const QByteArray &name,
                              const QByteArray &content, bool durable) const
{
    // The ticket is locked before the rename, so the final name never appears on an unlocked
    // ticket. RENAME_NOREPLACE fails with EEXIST rather than overwrite a ticket already there. The
    // chain stops at the first step that fails, keeping that step's errno.
    const bool made = ::flock(ticket.get(), LOCK_EX) == 0 &&
                      posix::writeFully(ticket.get(), content.constData(), content.size()) &&
                      (!durable || ::fsync(ticket.get()) == 0) &&
                      ::renameat2(m_fd.get(), newName.constData(), m_fd.get(), name.constData(),
                                  RENAME_NOREPLACE) == 0;
    if (!made) {
        // errno is saved because the unlink and the close may overwrite it.
        const int error = errno;
        remove(newName);
        ticket.close();
        errno = error;
    }
    return made;
}

UniqueFd BackupFolder::createTicket(const QByteArray &prefix, const char *newEnding,
                                    const char *ending, const QByteArray &content, bool durable,
                                    const std::function<bool(const QByteArray &stem)> &isStemFree,
                                    QByteArray &stem) const
{
    // Another ticket's files may share the stem (whatever a random word is worth in a process
    // forked from another): only a stem nobody uses is taken.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray newName;
        UniqueFd ticket(posix::createUnique(m_fd.get(), prefix, newEnding, 0600, newName));
        if (!ticket.isOpen())
            return ticket;
        // For example, prefix "page.htm." with newEnding ".page.new" gives a newName such as
        // "page.htm.k3x9a.page.new" and the stem "page.htm.k3x9a".
        stem = newName.chopped(qsizetype(qstrlen(newEnding)));
        // A stem in use costs the new file and leads to another try. Any other failure of the
        // check ends the search with its errno.
        if (!isStemFree(stem)) {
            const int error = errno;
            remove(newName);
            errno = error;
            if (errno != EEXIST)
                return UniqueFd();
            continue;
        }
        if (nameTicket(ticket, newName, stem + ending, content, durable))
            return ticket;
        // By this point nameTicket has already closed and removed the ticket. EEXIST means the
        // final name appeared in the meantime, so another word is tried. Any other errno is
        // returned along with the closed ticket.
        if (errno != EEXIST)
            return ticket;
    }
    // All 100 stems tried were in use.
    errno = EEXIST;
    return UniqueFd();
}

UniqueFd BackupFolder::createTicketAt(const QByteArray &stem, const char *newEnding,
                                      const char *ending, const QByteArray &content) const
{
    const QByteArray newName = stem + newEnding;
    // O_EXCL is used with no retry, so an existing new name fails with EEXIST. A failing
    // nameTicket leaves the ticket closed, so isOpen() alone tells the caller the result.
    UniqueFd ticket(::openat(m_fd.get(), newName.constData(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (ticket.isOpen())
        nameTicket(ticket, newName, stem + ending, content, false);
    return ticket;
}

} // namespace tovrell

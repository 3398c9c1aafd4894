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

bool isPrivate(const struct stat &status)
{
    return status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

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
    if (file.isOpen() && (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
                          status.st_uid != ::geteuid())) {
        file.close();
        errno = EPERM;
    }
    return file;
}

bool BackupFolder::isRegularFile(const QByteArray &name) const
{
    struct stat status;
    return ::fstatat(m_fd.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(status.st_mode);
}

bool BackupFolder::has(const QByteArray &name) const
{
    struct stat status;
    return ::fstatat(m_fd.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 ||
           errno != ENOENT;
}

void BackupFolder::remove(const QByteArray &name) const
{
    ::unlinkat(m_fd.get(), name.constData(), 0);
}

bool BackupFolder::sync() const
{
    return posix::syncFolder(m_fd.get());
}

UniqueFd BackupFolder::createTicket(const QByteArray &prefix, const char *newEnding,
                                    const char *ending, const QByteArray &content, bool durable,
                                    const std::function<bool(const QByteArray &stem)> &isStemFree,
                                    QByteArray &stem) const
{
    QByteArray newName;
    UniqueFd ticket(posix::createUnique(m_fd.get(), prefix, newEnding, 0600, newName));
    if (!ticket.isOpen())
        return ticket;
    stem = newName.chopped(qsizetype(qstrlen(newEnding)));
    const bool made = isStemFree(stem) && ::flock(ticket.get(), LOCK_EX) == 0 &&
                      posix::writeFully(ticket.get(), content.constData(), content.size()) &&
                      (!durable || ::fsync(ticket.get()) == 0) &&
                      ::renameat2(m_fd.get(), newName.constData(), m_fd.get(),
                                  (stem + ending).constData(), RENAME_NOREPLACE) == 0;
    if (!made) {
        const int error = errno;
        remove(newName);
        ticket.close();
        errno = error;
    }
    return ticket;
}

} // namespace tovrell

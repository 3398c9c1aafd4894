// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/ResolvedTarget.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace tovrell {

namespace {

// Opens the real folder `path` lies in and keeps the last name of `path`.
bool openFolderOf(const QByteArray &realPath, ResolvedTarget &target)
{
    const qsizetype slash = realPath.lastIndexOf('/');
    target.name = realPath.mid(slash + 1);
    target.path = realPath;
    if (slash < 0 || target.name.isEmpty())
        return false;
    const QByteArray folder = slash == 0 ? QByteArray("/") : realPath.left(slash);
    target.folder =
        UniqueFd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return target.folder.isOpen();
}

bool isSymbolicLink(const QByteArray &path)
{
    struct stat status;
    return ::lstat(path.constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

} // namespace

QByteArray realPathOf(const QByteArray &path)
{
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return QByteArray();
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

bool isSameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

ResolvedTarget ResolvedTarget::resolve(const QString &path)
{
    ResolvedTarget target;
    const QByteArray nativePath = QFile::encodeName(path);
    if (nativePath.isEmpty())
        return target;
    const QByteArray realPath = realPathOf(nativePath);
    if (realPath.isEmpty()) {
        // No such file: a new one may be made in a real folder, but never through a dangling
        // link, whose target could be anywhere.
        if (errno != ENOENT || isSymbolicLink(nativePath) || nativePath.endsWith('/'))
            return target;
        const qsizetype slash = nativePath.lastIndexOf('/');
        const QByteArray folder = realPathOf(
            slash < 0 ? QByteArray(".") : nativePath.left(std::max<qsizetype>(slash, 1)));
        if (folder.isEmpty() || !openFolderOf(folder + '/' + nativePath.mid(slash + 1), target))
            return target;
        struct stat status;
        if (::fstatat(target.folder.get(), target.name.constData(), &status, AT_SYMLINK_NOFOLLOW) ==
                0 ||
            errno != ENOENT)
            return ResolvedTarget();
        target.state = State::Missing;
        return target;
    }
    if (!openFolderOf(realPath, target))
        return ResolvedTarget();
    // Anything but a regular file is refused before it is opened: opening a device can
    // already act on it. The open is non-blocking all the same, so a pipe swapped in between
    // cannot hold the program in open(), and what was opened is checked again.
    struct stat named;
    if (::fstatat(target.folder.get(), target.name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0)
        return ResolvedTarget();
    if (!S_ISREG(named.st_mode)) {
        errno = S_ISDIR(named.st_mode) ? EISDIR : EACCES;
        return ResolvedTarget();
    }
    target.reader = UniqueFd(::openat(target.folder.get(), target.name.constData(),
                                      O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!target.reader.isOpen() || ::fstat(target.reader.get(), &target.status) != 0 ||
        !S_ISREG(target.status.st_mode))
        return ResolvedTarget();
    target.state = State::Regular;
    return target;
}

bool ResolvedTarget::stillNamesTheFile() const
{
    struct stat named;
    return ::fstatat(folder.get(), name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           S_ISREG(named.st_mode) && isSameFile(named, status);
}

UniqueFd ResolvedTarget::openForWriting() const
{
    // Without O_TRUNC: nothing of the file is lost before the caller has what it needs.
    UniqueFd file(
        ::openat(folder.get(), name.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened;
    if (file.isOpen() && (::fstat(file.get(), &opened) != 0 || !isSameFile(opened, status))) {
        file.close();
        errno = ESTALE;
    }
    return file;
}

bool ResolvedTarget::refusesWrites() const
{
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        errno = EACCES;
        return true;
    }
    return ::faccessat(folder.get(), name.constData(), W_OK, 0) != 0;
}

} // namespace tovrell

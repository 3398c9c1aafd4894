// SPDX-License-Identifier: GPL-3.0-or-later
#include "posix/PosixFile.h"

#include "posix/UniqueFd.h"

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrell::posix {

// write() may take fewer bytes than asked, hence the loop. For 10 bytes taken as 4 and then 6,
// data moves on by 4 and size drops to 6 before the second call. A return of 0 would loop for
// ever, so it ends the write with ENOSPC, which gives the caller an errno.
bool writeFully(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

int openRegular(const QString &path, int flags, Links links)
{
    // O_NOFOLLOW applies only to the last part of the path. A link there makes open() fail with
    // ELOOP, while links in the folders above are still followed.
    const int linkFlag = links == Links::Refuse ? O_NOFOLLOW : 0;
    UniqueFd fd(::open(QFile::encodeName(path).constData(),
                       flags | linkFlag | O_NONBLOCK | O_CLOEXEC, 0666));
    if (!fd.isOpen()) {
        // A refused link (ELOOP) and a pipe with no reader or a device with no driver (ENXIO)
        // are files of the wrong kind, refused like any other.
        if ((errno == ELOOP && links == Links::Refuse) || errno == ENXIO)
            errno = EACCES;
        return -1;
    }
    // The kind and mode are read from the open descriptor rather than the path, so they describe
    // the file actually opened. If fstat fails, its errno stands, because UniqueFd's destructor
    // restores errno after closing.
    struct stat status;
    if (::fstat(fd.get(), &status) != 0)
        return -1;
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    if (!S_ISREG(status.st_mode) ||
        (writing && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)) {
        errno = EACCES;
        return -1;
    }
    return fd.release();
}

bool takeUniqueName(const QByteArray &prefix, const QByteArray &suffix, QByteArray &name,
                    const std::function<bool(const QByteArray &)> &take)
{
    // At most 100 names are tried, each a 32-bit random number written in base 36. Only EEXIST
    // leads to another try, so after 100 collisions the result is false with errno still EEXIST.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix + QByteArray::number(QRandomGenerator::global()->generate(), 36) + suffix;
        if (take(name))
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

int createUnique(int folderFd, const QByteArray &prefix, const QByteArray &suffix, mode_t mode,
                 QByteArray &name)
{
    // fd stays -1 unless a take succeeds. O_EXCL turns an existing name into EEXIST, the one
    // failure takeUniqueName retries, so fd alone carries the result.
    int fd = -1;
    takeUniqueName(prefix, suffix, name, [&](const QByteArray &candidate) {
        fd = ::openat(folderFd, candidate.constData(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        return fd >= 0;
    });
    return fd;
}

bool syncFolder(int folderFd)
{
    // EINVAL means the descriptor cannot be synced at all, and that is counted as nothing to sync.
    return ::fsync(folderFd) == 0 || errno == EINVAL;
}

RewriteStep rewriteFile(const QString &path, const QByteArray &bytes, Links links)
{
    // The open has no O_TRUNC. The file is emptied only after openRegular has accepted it, so a
    // refused or read-only file keeps its bytes.
    UniqueFd fd(openRegular(path, O_WRONLY | O_CREAT, links));
    if (!fd.isOpen() || ::ftruncate(fd.get(), 0) != 0)
        return RewriteStep::Create;
    if (!writeFully(fd.get(), bytes.constData(), bytes.size()))
        return RewriteStep::Write;
    return fd.close() ? RewriteStep::Done : RewriteStep::Close;
}

} // namespace tovrell::posix

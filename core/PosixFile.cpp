/*
 * Writes files with the operating system's own calls so that each failure's errno reaches
 * InOutError::fromErrno. rewriteFile refuses a file that isReadOnly reports, then creates or
 * truncates, writes and closes it, throwing the errno of whichever step fails.
 */
#include "PosixFile.h"

#include "Errors.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrell::posix {

bool writeFully(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A write that stores nothing and reports no error would loop forever; ENOSPC makes it
        // read "Disk full" (code 101).
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool isReadOnly(const QString &path)
{
    const QByteArray nativePath = QFile::encodeName(path);
    struct stat status;
    // A missing file or a directory counts as not read-only, so the later open creates the file or
    // reports its own error.
    if (::stat(nativePath.constData(), &status) != 0 || S_ISDIR(status.st_mode))
        return false;
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
           ::access(nativePath.constData(), W_OK) != 0;
}

void rewriteFile(const QString &path, const QByteArray &bytes)
{
    if (isReadOnly(path))
        throw InOutError::fromErrno(EACCES);
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw InOutError::fromErrno(errno);
    if (!writeFully(fd, bytes.constData(), bytes.size())) {
        // Saved before close(), which may change errno.
        const int writeErrno = errno;
        ::close(fd);
        throw InOutError::fromErrno(writeErrno);
    }
    if (::close(fd) != 0)
        throw InOutError::fromErrno(errno);
}

} // namespace tovrell::posix

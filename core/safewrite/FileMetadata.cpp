// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/FileMetadata.h"

#include <QByteArray>
#include <QList>
#include <cerrno>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace tovrell {

namespace {

// The names of the file's extended attributes; a file system without them has none.
bool attributeNames(int fd, QList<QByteArray> &names)
{
    names.clear();
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0)
            return errno == ENOTSUP;
        QByteArray list(size, Qt::Uninitialized);
        const ssize_t got = ::flistxattr(fd, list.data(), size_t(list.size()));
        if (got < 0 && errno == ERANGE)
            continue; // the list grew in between
        if (got < 0)
            return false;
        list.truncate(got);
        for (const QByteArray &name : list.split('\0')) {
            if (!name.isEmpty())
                names.append(name);
        }
        return true;
    }
}

bool attributeValue(int fd, const QByteArray &name, QByteArray &value)
{
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.constData(), nullptr, 0);
        if (size < 0)
            return false;
        value.resize(size);
        const ssize_t got = ::fgetxattr(fd, name.constData(), value.data(), size_t(value.size()));
        if (got < 0 && errno == ERANGE)
            continue; // the value grew in between
        if (got < 0)
            return false;
        value.truncate(got);
        return true;
    }
}

bool carryAttributes(int fromFd, int toFd)
{
    QList<QByteArray> names;
    QList<QByteArray> inherited;
    if (!attributeNames(fromFd, names) || !attributeNames(toFd, inherited))
        return false;
    for (const QByteArray &name : std::as_const(inherited)) {
        if (!names.contains(name) && ::fremovexattr(toFd, name.constData()) != 0)
            return false;
    }
    QByteArray value;
    for (const QByteArray &name : std::as_const(names)) {
        if (!attributeValue(fromFd, name, value) ||
            ::fsetxattr(toFd, name.constData(), value.constData(), size_t(value.size()), 0) != 0)
            return false;
    }
    return true;
}

// The flags a user may set, less immutable and append-only: a page with either is never
// rewritten, and a new file with either could not be.
constexpr int CarriedFlags =
    (FS_FL_USER_MODIFIABLE | FS_NOCOW_FL) & ~(FS_IMMUTABLE_FL | FS_APPEND_FL);

// Some flags, no-copy-on-write among them, can be set only while the file is empty.
bool carryFlags(int fromFd, int toFd)
{
    int from = 0;
    if (::ioctl(fromFd, FS_IOC_GETFLAGS, &from) != 0)
        return errno == ENOTTY || errno == ENOTSUP || errno == EINVAL; // no flags here
    int to = 0;
    if (::ioctl(toFd, FS_IOC_GETFLAGS, &to) != 0)
        return false;
    const int wanted = (to & ~CarriedFlags) | (from & CarriedFlags);
    if (wanted != to && ::ioctl(toFd, FS_IOC_SETFLAGS, &wanted) != 0)
        return false;
    // A file system may take flags it does not keep.
    int set = 0;
    if (::ioctl(toFd, FS_IOC_GETFLAGS, &set) != 0)
        return false;
    if ((set & CarriedFlags) != (from & CarriedFlags)) {
        errno = ENOTSUP;
        return false;
    }
    return true;
}

} // namespace

bool carryMetadata(int fromFd, const struct stat &from, int toFd)
{
    struct stat to;
    if (::fstat(toFd, &to) != 0)
        return false;
    // Changing the owner clears the set-user-ID and set-group-ID bits, so the mode follows.
    if ((to.st_uid != from.st_uid || to.st_gid != from.st_gid) &&
        ::fchown(toFd, from.st_uid, from.st_gid) != 0)
        return false;
    return ::fchmod(toFd, from.st_mode & 07777) == 0 && carryAttributes(fromFd, toFd) &&
           carryFlags(fromFd, toFd);
}

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/DiskWrites.h"

#include "posix/PosixFile.h"
#include "posix/UniqueFd.h"

#include <fcntl.h>
#include <unistd.h>

namespace tovrell {

bool DiskWrites::write(int fd, const char *data, qint64 size)
{
    return posix::writeFully(fd, data, size);
}

// The data and the file's size are what must reach the disk: a replacement's owner, mode and
// attributes are set before its bytes and committed by the folder's sync after the rename, and
// a page written in place, or a backup, keeps the metadata it had.
bool DiskWrites::sync(int fd)
{
    return ::fdatasync(fd) == 0;
}

bool DiskWrites::close(UniqueFd &fd)
{
    return fd.close();
}

// A file made with O_TMPFILE takes its name through /proc/self/fd: without it, none is made.
int DiskWrites::createUnnamed(int folderFd, mode_t mode)
{
    if (::access("/proc/self/fd", X_OK) != 0)
        return -1;
    return ::openat(folderFd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
}

DiskWrites &DiskWrites::system()
{
    static DiskWrites disk;
    return disk;
}

} // namespace tovrell

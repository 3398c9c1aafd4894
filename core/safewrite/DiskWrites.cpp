// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/DiskWrites.h"

#include "posix/PosixFile.h"
#include "posix/UniqueFd.h"

#include <unistd.h>

namespace tovrell {

bool DiskWrites::write(int fd, const char *data, qint64 size)
{
    return posix::writeFully(fd, data, size);
}

// The file's owner, mode and attributes are set before its bytes are written, and the sync of
// the folder after the rename commits them with everything before it; the data needs no more.
bool DiskWrites::sync(int fd)
{
    return ::fdatasync(fd) == 0;
}

bool DiskWrites::close(UniqueFd &fd)
{
    return fd.close();
}

DiskWrites &DiskWrites::system()
{
    static DiskWrites disk;
    return disk;
}

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <sys/types.h>

namespace tovrell {

class UniqueFd;

// The calls that put a page's new bytes on disk, and its original bytes back after a failure:
// making the file without a name that takes them, writing, syncing and closing. The program uses
// the system's own (system()); a test hands the safe writer one of its own that fails where the
// test wants it to, on real files.
class DiskWrites
{
public:
    virtual ~DiskWrites() = default;

    // Writes every byte; false with errno set when the write breaks off.
    virtual bool write(int fd, const char *data, qint64 size);
    // Flushes the file's bytes to the disk; false with errno set when that fails.
    virtual bool sync(int fd);
    // Closes the descriptor; false with errno set when the system reports a failure (a close
    // can report a write it had deferred).
    virtual bool close(UniqueFd &fd);

    // Creates a file without a name in the folder `folderFd` (O_TMPFILE), open for reading and
    // writing; -1 with errno set where the system or the file system has none.
    virtual int createUnnamed(int folderFd, mode_t mode);

    static DiskWrites &system();
};

} // namespace tovrell

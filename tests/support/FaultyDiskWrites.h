// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PosixFile.h"
#include "posix/UniqueFd.h"
#include "safewrite/DiskWrites.h"

#include <cerrno>
#include <functional>
#include <unistd.h>

// Writes to real files as the system does, but fails where a test asks: so every way a write
// can fail is met on real files.
class FaultyDiskWrites : public tovrell::DiskWrites
{
public:
    // Writing breaks off (as on a full disk) once this many bytes are written; -1: never.
    qint64 breakOffAfter = -1;
    // Called where the write breaks off, before the failure is handled: a test's child process
    // ends there to leave the files as a crash would.
    std::function<void()> atBreakOff;
    // The write breaks off at the edge of a 4096-byte page of the file before that byte, as the
    // system's own write stops when its process is killed: it copies a file's bytes a memory page
    // at a time, and checks for a fatal signal only between pages.
    bool breaksAtPageEdge = false;
    // Once the write broke off, every later write fails too, so the original cannot be put back.
    bool restoreFails = false;
    bool syncFails = false;  // the first sync reports EIO
    bool closeFails = false; // every close reports EIO (the descriptor is closed all the same)
    // The file system makes no file without a name (O_TMPFILE): a named temporary file is made.
    bool noUnnamedFiles = false;

    bool write(int fd, const char *data, qint64 size) override
    {
        if (m_brokenOff && restoreFails) {
            errno = EIO;
            return false;
        }
        qint64 handed = size;
        if (breakOffAfter >= 0 && !m_brokenOff)
            handed = qBound<qint64>(0, breakOffAfter - m_written, size);
        if (handed < size && breaksAtPageEdge) {
            const qint64 at = ::lseek(fd, 0, SEEK_CUR);
            handed = qMax<qint64>(0, (at + handed) / 4096 * 4096 - at);
        }
        if (!tovrell::posix::writeFully(fd, data, handed))
            return false;
        m_written += handed;
        if (handed == size)
            return true;
        m_brokenOff = true;
        if (atBreakOff)
            atBreakOff();
        errno = ENOSPC;
        return false;
    }

    bool sync(int fd) override
    {
        if (syncFails && !m_syncFailed) {
            m_syncFailed = true;
            errno = EIO;
            return false;
        }
        return DiskWrites::sync(fd);
    }

    bool close(tovrell::UniqueFd &fd) override
    {
        if (!closeFails)
            return DiskWrites::close(fd);
        fd.close();
        errno = EIO;
        return false;
    }

    int createUnnamed(int folderFd, mode_t mode) override
    {
        if (!noUnnamedFiles)
            return DiskWrites::createUnnamed(folderFd, mode);
        errno = EOPNOTSUPP;
        return -1;
    }

private:
    qint64 m_written = 0;
    bool m_brokenOff = false;
    bool m_syncFailed = false;
};

// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/FileSink.h"

#include <fcntl.h>
#include <unistd.h>

namespace tovrell {

namespace {

const qint64 WriteBackStep = 8 * 1024 * 1024;

} // namespace

FileSink::FileSink(int fd, DiskWrites &disk, qint64 from)
    : m_fd(fd), m_disk(disk), m_end(from), m_writeBackFrom(from)
{
}

bool FileSink::write(const char *data, qint64 size)
{
    if (!m_disk.write(m_fd, data, size))
        return false;
    m_end += size;
    if (m_end - m_writeBackFrom >= WriteBackStep) {
        // Only a hint: a failure to write back shows in the sync, which is checked.
        (void)::sync_file_range(m_fd, m_writeBackFrom, m_end - m_writeBackFrom,
                                SYNC_FILE_RANGE_WRITE);
        m_writeBackFrom = m_end;
    }
    return true;
}

bool FileSink::sync()
{
    return m_disk.sync(m_fd);
}

WritePiece FileSink::piece()
{
    return [this](const char *data, qint64 size) { return write(data, size); };
}

} // namespace tovrell

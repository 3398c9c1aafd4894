#include "safewrite/FileSink.h"

#include "posix/PosixFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tovrell {

namespace {

const qint64 WriteBackStep = 8 * 1024 * 1024;

} // namespace

FileSink::FileSink(int fd, const WriteFaults &faults) : m_fd(fd), m_faults(faults) {}

bool FileSink::write(const char *data, qint64 size)
{
    qint64 handed = size;
    if (m_faults.breakOffAfter >= 0)
        handed = std::clamp<qint64>(m_faults.breakOffAfter - m_written, 0, size);
    if (!posix::writeFully(m_fd, data, handed))
        return false;
    m_written += handed;
    if (m_written - m_writeBackFrom >= WriteBackStep) {
        // Only a hint: a failure to write back shows in the sync, which is checked.
        (void)::sync_file_range(m_fd, m_writeBackFrom, m_written - m_writeBackFrom,
                                SYNC_FILE_RANGE_WRITE);
        m_writeBackFrom = m_written;
    }
    if (handed == size)
        return true;
    if (m_faults.atBreakOff)
        m_faults.atBreakOff();
    errno = ENOSPC;
    return false;
}

bool FileSink::sync()
{
    if (m_faults.syncFails) {
        errno = EIO;
        return false;
    }
    return ::fsync(m_fd) == 0;
}

WritePiece FileSink::piece()
{
    return [this](const char *data, qint64 size) { return write(data, size); };
}

} // namespace tovrell

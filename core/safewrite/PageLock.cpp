// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/PageLock.h"

#include <QThread>
#include <cerrno>
#include <sys/file.h>

namespace tovrell {

bool PageLock::lock(int fd, QDeadlineTimer deadline)
{
    unlock();
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return true; // no locks here (ENOLCK, or an NFS file open for reading only)
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
}

void PageLock::unlock()
{
    if (m_fd >= 0)
        ::flock(m_fd, LOCK_UN);
    m_fd = -1;
}

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>

namespace tovrell {

// An exclusive lock on a page (flock), which every copy of this program holds from reading the
// page until its new content is written and synced, so that a second copy never reads a page
// half written by the first. Other programs take no notice of it. Unlocked when destroyed.
class PageLock
{
public:
    PageLock() = default;
    PageLock(const PageLock &) = delete;
    PageLock &operator=(const PageLock &) = delete;
    ~PageLock() { unlock(); }

    // Locks the file open as `fd`, waiting while another copy holds it; false when it is still
    // held at `deadline`. A file system that cannot lock counts as locked: the write goes on.
    bool lock(int fd, QDeadlineTimer deadline);
    void unlock();

private:
    int m_fd = -1;
};

} // namespace tovrell

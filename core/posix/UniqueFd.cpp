// SPDX-License-Identifier: GPL-3.0-or-later
#include "posix/UniqueFd.h"

#include <cerrno>
#include <unistd.h>
#include <utility>

namespace tovrell {

UniqueFd::UniqueFd(UniqueFd &&other) noexcept : m_fd(other.release()) {}

UniqueFd &UniqueFd::operator=(UniqueFd &&other) noexcept
{
    if (this != &other) {
        close();
        m_fd = other.release();
    }
    return *this;
}

// A descriptor closed on the way out of a failed call must not replace the errno that tells
// why the call failed.
UniqueFd::~UniqueFd()
{
    const int error = errno;
    close();
    errno = error;
}

int UniqueFd::release()
{
    return std::exchange(m_fd, -1);
}

bool UniqueFd::close()
{
    if (m_fd < 0)
        return true;
    // The descriptor is gone after close() even when it fails, so it is never retried.
    return ::close(release()) == 0;
}

} // namespace tovrell

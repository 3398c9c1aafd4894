// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tovrell {

// Owns one open file descriptor and closes it when it goes out of scope. close() is there
// for the places whose result matters (a close can report a write the system had deferred).
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    UniqueFd(UniqueFd &&other) noexcept;
    UniqueFd &operator=(UniqueFd &&other) noexcept;
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd();

    int get() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }

    // Gives up ownership: the caller closes the descriptor.
    int release();

    // Closes now; false with errno set when the system reports a failure.
    bool close();

private:
    int m_fd = -1;
};

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <sys/stat.h>

namespace tovrell {

// While a page is written in place (or put back from its backup), its ticket's modification time
// is kept a little ahead of the clock: a promise that every write to the page happens before that
// time. A page cut off mid-write and then changed by anyone else afterwards shows a later
// modification time than its ticket, and is not put back over. The promise is renewed when less
// than half of it is left, so a write costs one call for every second or so it runs.
class TicketLease
{
public:
    static constexpr qint64 LengthNs = 2'000'000'000;

    explicit TicketLease(int ticketFd) : m_fd(ticketFd) {}

    // Renews the promise when it runs short; false with errno set when the ticket refuses.
    bool renew();

    // True when a page's modification time lies within the promise its ticket made.
    static bool covers(const struct stat &ticket, const struct stat &page);

private:
    int m_fd;
    qint64 m_untilNs = 0;
};

} // namespace tovrell

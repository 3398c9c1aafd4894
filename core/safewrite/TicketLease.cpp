// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/TicketLease.h"

#include "safewrite/PageIdentity.h"

namespace tovrell {

bool TicketLease::renew()
{
    const qint64 now = nowNs();
    // The first call always renews, as m_untilNs starts at zero; after that nothing is set while
    // over a second of the promise remains.
    if (m_untilNs - now > LengthNs / 2)
        return true;
    const qint64 until = now + LengthNs;
    // The access time is left alone; only the modification time moves to `until`, in seconds and
    // nanoseconds.
    const timespec times[2] = {{0, UTIME_OMIT}, {time_t(until / 1000000000), until % 1000000000}};
    if (::futimens(m_fd, times) != 0)
        return false;
    m_untilNs = until;
    return true;
}

bool TicketLease::covers(const struct stat &ticket, const struct stat &page)
{
    return modifiedNsOf(page) <= modifiedNsOf(ticket);
}

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/PageWatch.h"

#include "safewrite/PageIdentity.h"

#include <algorithm>

namespace tovrell {

namespace {

// Only size and modification time are compared: the file itself is held open as the target's
// reader, so its device and inode cannot change.
bool sameSizeAndTime(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && modifiedNsOf(a) == modifiedNsOf(b);
}

} // namespace

// m_left begins as the status found at resolve time; noteOwnWrite moves it on after each write of
// this program's own.
PageWatch::PageWatch(const ResolvedTarget &target, Precondition precondition)
    : m_target(target), m_precondition(std::move(precondition)), m_left(target.status)
{
}

bool PageWatch::holds()
{
    if (!m_precondition)
        return true;
    const ReadAt page = readerAt(m_target.reader.get());
    // Records the farthest byte the precondition read in m_reach: reads of 0..100 and then
    // 4096..4196 leave it at 4196, which bounds the bytes a writer holds back.
    const ReadAt measured = [this, &page](qint64 offset, char *buffer, qint64 capacity) {
        const qint64 got = page(offset, buffer, capacity);
        if (got > 0)
            m_reach = std::max(m_reach, offset + got);
        return got;
    };
    return m_precondition(m_target.status, measured);
}

bool PageWatch::statusNow(struct stat &now) const
{
    return ::fstat(m_target.reader.get(), &now) == 0;
}

bool PageWatch::isUntouched() const
{
    struct stat now;
    // Compared with the status at resolve time, not m_left, and the precondition is run again on
    // the current status and bytes.
    return statusNow(now) && sameSizeAndTime(now, m_target.status) &&
           (!m_precondition || m_precondition(now, readerAt(m_target.reader.get())));
}

bool PageWatch::isAsLeft() const
{
    struct stat now;
    return statusNow(now) && sameSizeAndTime(now, m_left);
}

bool PageWatch::noteOwnWrite()
{
    // Takes the page's status after this program's own write, so isAsLeft accepts the new size and
    // time; false when fstat fails.
    return statusNow(m_left);
}

bool PageWatch::stillHolds(qint64 writtenFrom, const ReadAt &original) const
{
    if (!isAsLeft())
        return false;
    if (!m_precondition)
        return true;
    const ReadAt page = readerAt(m_target.reader.get());
    // Shows the page as it was found: bytes before writtenFrom are still the page's own, the rest
    // come from `original`. With writtenFrom 4096, a read at 4000 of 200 bytes is cut to 96 from
    // the page.
    const ReadAt asFound = [&page, &original, writtenFrom](qint64 offset, char *buffer,
                                                           qint64 capacity) {
        if (offset >= writtenFrom)
            return original(offset, buffer, capacity);
        return page(offset, buffer, std::min(capacity, writtenFrom - offset));
    };
    return m_precondition(m_target.status, asFound);
}

} // namespace tovrell

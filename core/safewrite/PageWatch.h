// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"
#include "safewrite/ResolvedTarget.h"

#include <functional>
#include <sys/stat.h>

namespace tovrell {

// Tells whether the page a safe write replaces is still the one the caller read, and still as
// this writer left it. Other programs take no notice of the page's lock and may write it while
// the new content is made: so the caller's precondition is checked once before anything is
// written and again as the last step before the new page takes the old one's place, and a page
// written in place is looked at before each piece (its size and modification time against what
// the writer's own last write left). Where the clock that stamps a file's changes is coarse
// (about 4 ms on kernels before 6.13), a change in the same step as one of the writer's own does
// not show in its time; the precondition, which reads the page's bytes, still sees one within
// what it reads.
class PageWatch
{
public:
    // Says whether the page found under the lock (its status, its bytes) is still the one the
    // caller read.
    using Precondition = std::function<bool(const struct stat &status, const ReadAt &original)>;

    // `target`: the page, open and locked, its status taken under the lock. Without a
    // precondition, only the page's size and time are watched.
    PageWatch(const ResolvedTarget &target, Precondition precondition);

    // Whether the precondition holds for the page as it was found. It also learns how far into
    // the page the precondition reads: reach().
    bool holds();
    qint64 reach() const { return m_reach; }

    // For a page nothing was written into yet: whether its size and time are still those it was
    // found with, and the precondition still holds.
    bool isUntouched() const;

    // Whether the page's size and time are those this writer's last write left (those it was
    // found with, before the first).
    bool isAsLeft() const;
    // Takes the page's size and time after a write of this writer's own.
    bool noteOwnWrite();
    // For a page written in place up to the last step: whether it is as this writer left it and
    // the precondition still holds for it as it was found, read from the page itself before
    // `writtenFrom` (where nothing was written yet) and from `original` from there on.
    bool stillHolds(qint64 writtenFrom, const ReadAt &original) const;

private:
    bool statusNow(struct stat &now) const;

    const ResolvedTarget &m_target;
    Precondition m_precondition;
    qint64 m_reach = 0;
    struct stat m_left; // after the writer's last write
};

} // namespace tovrell

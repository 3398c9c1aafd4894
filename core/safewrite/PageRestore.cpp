// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/PageRestore.h"

#include "safewrite/PageIdentity.h"
#include "safewrite/PageLock.h"
#include "safewrite/PutBack.h"
#include "safewrite/ResolvedTarget.h"
#include "safewrite/TicketLease.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <vector>

namespace tovrell {

namespace {

using Kind = RestoreOutcome::Kind;

const int LockWaitMs = 5000;

RestoreOutcome outcomeOf(Kind kind, int error = 0)
{
    RestoreOutcome outcome;
    outcome.kind = kind;
    outcome.error = error;
    return outcome;
}

bool isUntouched(const struct stat &page, const BackupTicket &ticket)
{
    return page.st_size == ticket.pageSize && modifiedNsOf(page) == ticket.pageModifiedNs;
}

// True when the page (`page`, or the page a later write backed up) is as the write `backup` left
// it: untouched since it was backed up, or last written within the writer's lease.
bool isLeftBy(const HeldBackup &backup, const struct stat &page)
{
    struct stat ticketStatus;
    return backup.ticketStatus(ticketStatus) &&
           (isUntouched(page, backup.ticket()) || TicketLease::covers(ticketStatus, page));
}

// The page as recorded by a later write's ticket.
struct stat recordedPage(const BackupTicket &ticket)
{
    struct stat page = {};
    page.st_size = off_t(ticket.pageSize);
    page.st_mtim.tv_sec = time_t(ticket.pageModifiedNs / 1000000000);
    page.st_mtim.tv_nsec = long(ticket.pageModifiedNs % 1000000000);
    return page;
}

bool isSamePage(const BackupTicket &a, const BackupTicket &b)
{
    return a.pagePath == b.pagePath && a.device == b.device && a.inode == b.inode;
}

// The other interrupted writes of the same page, held, the oldest first. False (errno
// EWOULDBLOCK) when another copy holds one of them.
bool holdTheOthers(const InterruptedWrite &write, const HeldBackup &backup,
                   std::vector<HeldBackup> &others)
{
    const QList<InterruptedWrite> found =
        findInterruptedWrites(QFileInfo(write.backup).absolutePath());
    for (const InterruptedWrite &other : found) {
        if (other.page != write.page)
            continue;
        std::optional<HeldBackup> held = HeldBackup::hold(other);
        if (!held && errno == EWOULDBLOCK)
            return false;
        if (held && isSamePage(held->ticket(), backup.ticket()))
            others.push_back(std::move(*held));
    }
    return true;
}

// The page is as the chain of interrupted writes left it: each later write backed up the page as
// the one before left it, and the page is as the last one left it.
bool isLeftByTheWrites(const ResolvedTarget &page, const HeldBackup &first,
                       const std::vector<HeldBackup> &later)
{
    const BackupTicket &ticket = first.ticket();
    if (page.path != ticket.pagePath || page.status.st_dev != ticket.device ||
        page.status.st_ino != ticket.inode)
        return false;
    const HeldBackup *previous = &first;
    for (const HeldBackup &next : later) {
        if (!isLeftBy(*previous, recordedPage(next.ticket())))
            return false;
        previous = &next;
    }
    return isLeftBy(*previous, page.status);
}

} // namespace

RestoreOutcome restoreInterruptedPage(const InterruptedWrite &write, DiskWrites &disk)
{
    std::optional<HeldBackup> backup = HeldBackup::hold(write);
    if (!backup)
        return outcomeOf(errno == EWOULDBLOCK ? Kind::Busy : Kind::BackupGone);
    if (!backup->isWhole())
        return outcomeOf(QFile::exists(write.backup) ? Kind::Damaged : Kind::BackupGone);
    std::vector<HeldBackup> others;
    if (!holdTheOthers(write, *backup, others))
        return outcomeOf(Kind::Busy);
    // Only the oldest backup of a page holds its original: a later one holds the page as an
    // earlier write left it, and is never put back over it.
    const auto isOlder = [&backup](const HeldBackup &other) {
        return other.ticket().madeNs < backup->ticket().madeNs;
    };
    if (std::any_of(others.begin(), others.end(), isOlder))
        return outcomeOf(Kind::Changed);

    const ResolvedTarget page =
        ResolvedTarget::resolve(QFile::decodeName(backup->ticket().pagePath));
    if (page.state != ResolvedTarget::State::Regular)
        return outcomeOf(Kind::Changed);
    PageLock lock;
    if (!lock.lock(page.reader.get(), QDeadlineTimer(LockWaitMs)))
        return outcomeOf(Kind::Busy);
    if (!page.stillNamesTheFile() || !isLeftByTheWrites(page, *backup, others))
        return outcomeOf(Kind::Changed);

    UniqueFd pageFd = page.openForWriting();
    TicketLease lease(backup->ticketFd());
    if (!pageFd.isOpen() ||
        !putBack(pageFd.get(), backup->copy(), backup->ticket().backupSize, lease, disk) ||
        !disk.close(pageFd))
        return outcomeOf(Kind::BrokeOff, errno);
    // The later writes are settled with it; this one goes last, so that a crash in between
    // leaves it to be offered (and put back) again.
    for (auto later = others.rbegin(); later != others.rend(); ++later)
        later->discard();
    backup->discard();
    return outcomeOf(Kind::Restored);
}

} // namespace tovrell

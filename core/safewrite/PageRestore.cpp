// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/PageRestore.h"

#include "safewrite/PageLock.h"
#include "safewrite/PageWatch.h"
#include "safewrite/PutBack.h"
#include "safewrite/ResolvedTarget.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <vector>

namespace tovrell {

namespace {

using RestoreKind = RestoreOutcome::Kind;

const int LockWaitMs = 5000;

RestoreOutcome outcomeOf(RestoreKind kind, int error = 0)
{
    RestoreOutcome outcome;
    outcome.kind = kind;
    outcome.error = error;
    return outcome;
}

// True when `file` (the page, or the page as a later write backed it up) is as the write
// `backup` left it, or as putting back `target` after it left it.
bool isLeftBy(const HeldBackup &backup, const FileBytes &file, const FileBytes &target)
{
    PieceReader pieces = backup.pieces();
    return isLeftByWrite(file, backup.copy(), target, pieces);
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
// the one before left it, and the page is as the last one left it. Each may have been followed
// by a restore of the first's backup that was cut off in its turn.
bool isLeftByTheWrites(const ResolvedTarget &page, const HeldBackup &first,
                       const std::vector<HeldBackup> &later)
{
    const BackupTicket &ticket = first.ticket();
    if (page.path != ticket.pagePath || page.status.st_dev != ticket.device ||
        page.status.st_ino != ticket.inode)
        return false;
    const FileBytes target = first.copy();
    const HeldBackup *previous = &first;
    for (const HeldBackup &next : later) {
        if (!next.isWhole() || !isLeftBy(*previous, next.copy(), target))
            return false;
        previous = &next;
    }
    return isLeftBy(*previous, {readerAt(page.reader.get()), page.status.st_size}, target);
}

} // namespace

RestoreOutcome restoreInterruptedPage(const InterruptedWrite &write, DiskWrites &disk)
{
    std::optional<HeldBackup> backup = HeldBackup::hold(write);
    if (!backup)
        return outcomeOf(errno == EWOULDBLOCK ? RestoreKind::Busy : RestoreKind::BackupGone);
    if (!backup->isWhole())
        return outcomeOf(QFile::exists(write.backup) ? RestoreKind::Damaged
                                                     : RestoreKind::BackupGone);
    std::vector<HeldBackup> others;
    if (!holdTheOthers(write, *backup, others))
        return outcomeOf(RestoreKind::Busy);
    // Only the oldest backup of a page holds its original: a later one holds the page as an
    // earlier write left it, and is never put back over it.
    const auto isOlder = [&backup](const HeldBackup &other) {
        return other.ticket().madeNs < backup->ticket().madeNs;
    };
    if (std::any_of(others.begin(), others.end(), isOlder))
        return outcomeOf(RestoreKind::Changed);
    const auto recordsNothing = [](const HeldBackup &held) { return !held.ticket().recordsPieces; };
    if (recordsNothing(*backup) || std::any_of(others.begin(), others.end(), recordsNothing))
        return outcomeOf(RestoreKind::Unverifiable);

    ResolvedTarget page = ResolvedTarget::resolve(QFile::decodeName(backup->ticket().pagePath));
    if (page.state != ResolvedTarget::State::Regular)
        return outcomeOf(RestoreKind::Changed);
    PageLock lock;
    if (!lock.lock(page.reader.get(), QDeadlineTimer(LockWaitMs)))
        return outcomeOf(RestoreKind::Busy);
    // The page as another copy's write, waited for, left it; and still so once it is read
    // through, which takes a while for a large page.
    const PageWatch watch(page, {});
    if (::fstat(page.reader.get(), &page.status) != 0 || !page.stillNamesTheFile() ||
        !isLeftByTheWrites(page, *backup, others) || !watch.isUntouched())
        return outcomeOf(RestoreKind::Changed);

    UniqueFd pageFd = page.openForWriting();
    if (!pageFd.isOpen() ||
        !putBack(pageFd.get(), backup->copy().read, backup->ticket().backupSize, disk) ||
        !disk.close(pageFd))
        return outcomeOf(RestoreKind::BrokeOff, errno);
    // The later writes are settled with it; this one goes last, so that a crash in between
    // leaves it to be offered (and put back) again.
    for (auto later = others.rbegin(); later != others.rend(); ++later)
        later->discard();
    backup->discard();
    return outcomeOf(RestoreKind::Restored);
}

} // namespace tovrell

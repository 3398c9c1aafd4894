// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/SafeFileWriter.h"

#include "safewrite/InPlaceWrite.h"
#include "safewrite/PageLock.h"
#include "safewrite/RenameReplacement.h"
#include "safewrite/ResolvedTarget.h"
#include "safewrite/UndoCopy.h"
#include "safewrite/UndoSession.h"

#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>

namespace tovrell {

namespace {

// No copy of the page could be made in `folder`, for errno: the page is left untouched.
WriteOutcome noBackup(const QString &folder)
{
    WriteOutcome outcome = WriteOutcome::of(WriteOutcome::Kind::NoBackup);
    outcome.error = errno;
    outcome.backupPath = folder;
    return outcome;
}

} // namespace

SafeFileWriter::SafeFileWriter(const QString &path, const QString &backupFolder, DiskWrites &disk)
    : m_path(path), m_backupFolder(backupFolder), m_disk(disk)
{
}

QString SafeFileWriter::defaultBackupFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

void SafeFileWriter::expectPage(const PageIdentity &identity)
{
    setPrecondition([identity](const struct stat &status, const ReadAt &original) {
        return identity.matches(status, original);
    });
}

WriteOutcome SafeFileWriter::write(const NewContent &content, IfMissing ifMissing)
{
    const QDeadlineTimer deadline(m_lockWait);
    ResolvedTarget target;
    PageLock lock;
    for (;;) {
        target = ResolvedTarget::resolve(m_path);
        if (target.state != ResolvedTarget::State::Regular)
            break;
        if (!lock.lock(target.reader.get(), deadline))
            return WriteOutcome::of(WriteOutcome::Kind::Busy);
        // A write by rename that ended while this one waited has put a new file in its place.
        if (target.stillNamesTheFile())
            break;
        lock.unlock();
    }
    // The page as this copy found it, once another copy's write is over.
    if (target.state == ResolvedTarget::State::Regular &&
        ::fstat(target.reader.get(), &target.status) != 0)
        return WriteOutcome::of(WriteOutcome::Kind::CannotOpen);
    if (target.state == ResolvedTarget::State::Unusable ||
        (target.state == ResolvedTarget::State::Missing && ifMissing == IfMissing::Fail))
        return WriteOutcome::of(WriteOutcome::Kind::CannotOpen);
    // Checked under the lock, so no other copy of the program can change the page after it.
    PageWatch watch(target, m_precondition);
    if (m_precondition && (target.state == ResolvedTarget::State::Missing || !watch.holds()))
        return WriteOutcome::of(WriteOutcome::Kind::Changed);
    const QString backupFolder = m_undoSession    ? m_undoSession->folderPath()
                                 : m_backupFolder.isEmpty() ? defaultBackupFolder()
                                                            : m_backupFolder;
    std::optional<UndoCopy> undo;
    if (m_undoSession && target.state == ResolvedTarget::State::Regular) {
        if (!m_undoSession->open())
            return noBackup(backupFolder);
        undo.emplace(*m_undoSession);
    }
    WriteOutcome outcome = replace(target, watch, undo ? undo->recording(content) : content,
                                   backupFolder, undo ? &*undo : nullptr);
    if (outcome.kind != WriteOutcome::Kind::Written)
        return outcome;
    if (undo)
        undo->keep();
    if (m_modifiedNs) {
        // Still under the page's lock. Only the page's owner (or root) may set its time: for
        // anyone else the page keeps the time it was written.
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {*m_modifiedNs / 1000000000, *m_modifiedNs % 1000000000}};
        (void)::futimens(outcome.written.get(), times);
    }
    return outcome;
}

WriteOutcome SafeFileWriter::replace(const ResolvedTarget &target, PageWatch &watch,
                                     const NewContent &content, const QString &backupFolder,
                                     UndoCopy *undo)
{
    TemporaryTicket *temporaryTicket = m_undoSession ? m_undoSession->temporaryTicket() : nullptr;
    if (target.state == ResolvedTarget::State::Missing) {
        RenameReplacement replacement(target, m_disk, backupFolder, temporaryTicket);
        return replacement.prepare() ? replacement.commit(content, watch)
                                     : WriteOutcome::of(WriteOutcome::Kind::Refused);
    }

    if (target.refusesWrites())
        return WriteOutcome::of(WriteOutcome::Kind::Refused);
    // A second name would keep the old page if a new file took this one's place.
    if (target.status.st_nlink == 1) {
        RenameReplacement replacement(target, m_disk, backupFolder, temporaryTicket);
        if (replacement.prepare()) {
            if (undo && !undo->copyPage(target))
                return noBackup(backupFolder);
            return replacement.commit(content, watch);
        }
    }
    return InPlaceWrite(target, m_disk, backupFolder, undo).write(content, watch);
}

} // namespace tovrell

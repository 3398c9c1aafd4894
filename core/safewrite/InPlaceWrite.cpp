// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/InPlaceWrite.h"

#include "safewrite/BackupFile.h"
#include "safewrite/PageOverwrite.h"
#include "safewrite/PutBack.h"

#include <cerrno>
#include <unistd.h>

namespace tovrell {

namespace {

// Another program changed the page: what of it this writer wrote stays, beside that change,
// and so does the backup when the page was touched.
WriteOutcome stoppedForChange(BackupFile &backup, bool touchedPage)
{
    if (!touchedPage) {
        backup.remove();
        return WriteOutcome::of(WriteOutcome::Kind::Changed);
    }
    WriteOutcome outcome = WriteOutcome::of(WriteOutcome::Kind::ChangedMidway);
    outcome.backupPath = backup.path();
    return outcome;
}

} // namespace

InPlaceWrite::InPlaceWrite(const ResolvedTarget &target, DiskWrites &disk,
                           const QString &backupFolder)
    : m_target(target), m_disk(disk), m_backupFolder(backupFolder)
{
}

WriteOutcome InPlaceWrite::write(const NewContent &content, PageWatch &watch)
{
    UniqueFd page = m_target.openForWriting();
    if (!page.isOpen())
        return WriteOutcome::of(WriteOutcome::Kind::Refused);

    BackupFile backup;
    if (!backup.create(m_backupFolder, m_target.name, m_target.path, m_target.status) ||
        !backup.fill(m_target.reader.get())) {
        WriteOutcome outcome = WriteOutcome::of(WriteOutcome::Kind::NoBackup);
        outcome.error = errno;
        outcome.backupPath = m_backupFolder;
        backup.remove();
        return outcome;
    }
    // Copying a large page takes a while: only the page the backup holds is written over.
    if (!watch.isUntouched())
        return stoppedForChange(backup, false);

    PageOverwrite overwrite(page.get(), m_disk, backup, watch);
    const bool written = content(readerAt(backup.fd()), overwrite.piece()) && overwrite.finish();
    if (overwrite.sawChange())
        return stoppedForChange(backup, overwrite.touchedPage());
    if (written && m_disk.close(page)) {
        backup.remove();
        WriteOutcome outcome = WriteOutcome::of(WriteOutcome::Kind::Written);
        outcome.written = UniqueFd(::dup(m_target.reader.get()));
        return outcome;
    }

    if (!page.isOpen()) // a failed close took the handle
        page = m_target.openForWriting();
    if (page.isOpen() && putBack(page.get(), readerAt(backup.fd()), backup.size(), m_disk) &&
        m_disk.close(page)) {
        backup.remove();
        return WriteOutcome::of(WriteOutcome::Kind::BrokeOff);
    }
    WriteOutcome outcome = WriteOutcome::of(WriteOutcome::Kind::KeptAside);
    outcome.backupPath = backup.path();
    return outcome;
}

} // namespace tovrell

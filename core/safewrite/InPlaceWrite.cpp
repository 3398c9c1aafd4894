// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/InPlaceWrite.h"

#include "posix/PosixFile.h"
#include "safewrite/BackupFile.h"
#include "safewrite/FileSink.h"
#include "safewrite/PutBack.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tovrell {

InPlaceWrite::InPlaceWrite(const ResolvedTarget &target, DiskWrites &disk,
                           const QString &backupFolder)
    : m_target(target), m_disk(disk), m_backupFolder(backupFolder)
{
}

WriteOutcome InPlaceWrite::write(const NewContent &content)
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

    // Every write to the page happens within the ticket's lease, so that after a crash the
    // page can be told from one changed since.
    FileSink sink(page.get(), m_disk);
    const WritePiece leased = [&backup, &sink](const char *data, qint64 size) {
        return backup.lease().renew() && sink.write(data, size);
    };
    const bool written = content(readerAt(backup.fd()), leased) && backup.lease().renew() &&
                         ::ftruncate(page.get(), off_t(sink.written())) == 0 && sink.sync();
    if (written && m_disk.close(page)) {
        backup.remove();
        WriteOutcome outcome = WriteOutcome::of(WriteOutcome::Kind::Written);
        outcome.written = UniqueFd(::dup(m_target.reader.get()));
        return outcome;
    }

    if (!page.isOpen()) // a failed close took the handle
        page = m_target.openForWriting();
    if (page.isOpen() &&
        putBack(page.get(), readerAt(backup.fd()), backup.size(), backup.lease(), m_disk) &&
        m_disk.close(page)) {
        backup.remove();
        return WriteOutcome::of(WriteOutcome::Kind::BrokeOff);
    }
    WriteOutcome outcome = WriteOutcome::of(WriteOutcome::Kind::KeptAside);
    outcome.backupPath = backup.path();
    return outcome;
}

} // namespace tovrell

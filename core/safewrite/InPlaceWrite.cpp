// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/InPlaceWrite.h"

#include "posix/PosixFile.h"
#include "safewrite/BackupFile.h"
#include "safewrite/FileSink.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tovrell {

InPlaceWrite::InPlaceWrite(const ResolvedTarget &target, DiskWrites &disk,
                           const QString &backupFolder)
    : m_target(target), m_disk(disk), m_backupFolder(backupFolder)
{
}

UniqueFd InPlaceWrite::openPage() const
{
    // Without O_TRUNC: nothing of the page is lost before the backup holds it.
    UniqueFd page(::openat(m_target.folder.get(), m_target.name.constData(),
                           O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (page.isOpen() &&
        (::fstat(page.get(), &status) != 0 || !isSameFile(status, m_target.status)))
        page.close();
    return page;
}

bool InPlaceWrite::putBack(int pageFd, int backupFd, qint64 size)
{
    return ::lseek(pageFd, 0, SEEK_SET) == 0 &&
           copyPieces(readerAt(backupFd), 0,
                      [this, pageFd](const char *data, qint64 length) {
                          return m_disk.write(pageFd, data, length);
                      }) &&
           ::ftruncate(pageFd, off_t(size)) == 0 && m_disk.sync(pageFd);
}

WriteOutcome InPlaceWrite::write(const NewContent &content)
{
    UniqueFd page = openPage();
    if (!page.isOpen())
        return WriteOutcome::of(WriteOutcome::Kind::Refused);

    BackupFile backup;
    if (!backup.create(m_backupFolder, m_target.name, m_target.path) ||
        !backup.fill(m_target.reader.get())) {
        WriteOutcome outcome = WriteOutcome::of(WriteOutcome::Kind::NoBackup);
        outcome.error = errno;
        outcome.backupPath = m_backupFolder;
        backup.remove();
        return outcome;
    }

    FileSink sink(page.get(), m_disk);
    const bool written = content(readerAt(backup.fd()), sink.piece()) &&
                         ::ftruncate(page.get(), off_t(sink.written())) == 0 && sink.sync();
    if (written && m_disk.close(page)) {
        backup.remove();
        WriteOutcome outcome = WriteOutcome::of(WriteOutcome::Kind::Written);
        outcome.written = UniqueFd(::dup(m_target.reader.get()));
        return outcome;
    }

    if (!page.isOpen()) // a failed close took the handle
        page = openPage();
    if (page.isOpen() && putBack(page.get(), backup.fd(), backup.size()) && m_disk.close(page)) {
        backup.remove();
        return WriteOutcome::of(WriteOutcome::Kind::BrokeOff);
    }
    WriteOutcome outcome = WriteOutcome::of(WriteOutcome::Kind::KeptAside);
    outcome.backupPath = backup.path();
    return outcome;
}

} // namespace tovrell

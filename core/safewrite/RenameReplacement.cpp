// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/RenameReplacement.h"

#include "posix/PosixFile.h"
#include "safewrite/FileMetadata.h"
#include "safewrite/FileSink.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace tovrell {

RenameReplacement::RenameReplacement(const ResolvedTarget &target, DiskWrites &disk,
                                     const QString &backupFolder, TemporaryTicket *ticket)
    : m_target(target), m_disk(disk), m_backupFolder(backupFolder),
      m_ticket(ticket ? *ticket : m_ownTicket)
{
}

RenameReplacement::~RenameReplacement()
{
    removeTemporary();
}

// The new content goes to a file without a name where the file system allows it, so a write
// that is cut off (the program killed, the power gone) leaves nothing behind in the user's
// folder; the file takes a name only once it is whole and synced.
bool RenameReplacement::createTemporary(mode_t mode)
{
    m_temporaryName.clear();
    m_temporary = UniqueFd(m_disk.createUnnamed(m_target.folder.get(), mode));
    return m_temporary.isOpen() || createNamedTemporary(mode);
}

// Every name the temporary file takes is recorded before it is taken, so that the next start can
// delete a file whose writer was cut off. Where no record can be made the name is taken all the
// same: what a crash could then leave is a stray copy of the new page, never a loss.
bool RenameReplacement::takeRecordedName(const std::function<bool(const QByteArray &)> &take)
{
    const QByteArray folderPath = m_target.path.chopped(m_target.name.size());
    const bool taken = posix::takeUniqueName(
        m_target.name + '.', {}, m_temporaryName, [&](const QByteArray &name) {
            m_ticket.record(m_backupFolder, m_target.name, folderPath + name);
            if (take(name))
                return true;
            const int error = errno;
            m_ticket.settle();
            errno = error;
            return false;
        });
    if (!taken)
        m_temporaryName.clear();
    return taken;
}

bool RenameReplacement::createNamedTemporary(mode_t mode)
{
    return takeRecordedName([this, mode](const QByteArray &name) {
        m_temporary = UniqueFd(::openat(m_target.folder.get(), name.constData(),
                                        O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        return m_temporary.isOpen();
    });
}

// The unnamed file is linked into the folder through its descriptor's entry in /proc.
bool RenameReplacement::nameTemporary()
{
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_temporary.get());
    return takeRecordedName([this, &self](const QByteArray &name) {
        return ::linkat(AT_FDCWD, self.constData(), m_target.folder.get(), name.constData(),
                        AT_SYMLINK_FOLLOW) == 0;
    });
}

void RenameReplacement::removeTemporary()
{
    m_temporary.close();
    if (!m_temporaryName.isEmpty())
        ::unlinkat(m_target.folder.get(), m_temporaryName.constData(), 0);
    m_temporaryName.clear();
    m_ticket.settle();
}

bool RenameReplacement::prepare()
{
    if (m_target.state != ResolvedTarget::State::Regular)
        return createTemporary(0666); // a new page: the usual mode, less the user's umask
    // Nobody else may read the new content before it has the page's own rules.
    if (createTemporary(0600) &&
        carryMetadata(m_target.reader.get(), m_target.status, m_temporary.get()))
        return true;
    removeTemporary();
    return false;
}

WriteOutcome RenameReplacement::brokeOff()
{
    removeTemporary();
    return WriteOutcome::of(WriteOutcome::Kind::BrokeOff);
}

WriteOutcome RenameReplacement::commit(const NewContent &content, const PageWatch &watch)
{
    FileSink sink(m_temporary.get(), m_disk);
    const ReadAt original = m_target.reader.isOpen()
                                ? readerAt(m_target.reader.get())
                                : ReadAt([](qint64, char *, qint64) -> qint64 { return 0; });
    if (!content(original, sink.piece()) || !sink.sync())
        return brokeOff();
    if (m_temporaryName.isEmpty() && !nameTemporary())
        return brokeOff();

    // A read-only handle on the new file, taken before its name is given up, for the caller
    // to read what was written.
    UniqueFd written(::openat(m_target.folder.get(), m_temporaryName.constData(),
                              O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat writtenStatus;
    struct stat temporaryStatus;
    if (!written.isOpen() || ::fstat(written.get(), &writtenStatus) != 0 ||
        ::fstat(m_temporary.get(), &temporaryStatus) != 0 ||
        !isSameFile(writtenStatus, temporaryStatus))
        return brokeOff();
    if (!m_disk.close(m_temporary))
        return brokeOff();

    // The page must still be the file that was read, as it was read; a new page's name must
    // still be free.
    if (m_target.state == ResolvedTarget::State::Regular && !watch.isUntouched()) {
        removeTemporary();
        return WriteOutcome::of(WriteOutcome::Kind::Changed);
    }
    const int folder = m_target.folder.get();
    const bool replaced =
        m_target.state == ResolvedTarget::State::Regular
            ? m_target.stillNamesTheFile() && ::renameat(folder, m_temporaryName.constData(),
                                                         folder, m_target.name.constData()) == 0
            : ::renameat2(folder, m_temporaryName.constData(), folder, m_target.name.constData(),
                          RENAME_NOREPLACE) == 0;
    if (!replaced)
        return brokeOff();
    m_temporaryName.clear();
    m_ticket.settle();

    if (!posix::syncFolder(folder))
        return WriteOutcome::of(WriteOutcome::Kind::BrokeOff);
    WriteOutcome outcome = WriteOutcome::of(WriteOutcome::Kind::Written);
    outcome.written = std::move(written);
    return outcome;
}

} // namespace tovrell

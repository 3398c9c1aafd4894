// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/UndoCopy.h"

#include "posix/PosixFile.h"
#include "safewrite/BackupFile.h"
#include "safewrite/Checksum.h"
#include "safewrite/UndoSession.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tovrell {

UndoCopy::UndoCopy(UndoSession &session) : m_session(session) {}

UndoCopy::~UndoCopy()
{
    remove();
}

// Recorded before anything is made under the ticket's stem, so that the search
// (findInterruptedWrites) leaves the copy's files alone while the write goes on.
bool UndoCopy::recordTicket(const ResolvedTarget &page, const QByteArray &lines)
{
    if (!m_session.file()->add(lines))
        return false;
    m_recorded = true;
    m_page = QFile::decodeName(page.path);
    return true;
}

bool UndoCopy::copyPage(const ResolvedTarget &page)
{
    m_ticket = UndoTicket::of(page.status, page.path);
    const BackupFolder &folder = m_session.folder();
    if (!posix::takeUniqueName(
            page.name + '.', QByteArray(), m_ticket.stem,
            [&folder](const QByteArray &stem) { return isStemFree(folder, stem); }) ||
        !recordTicket(page, m_ticket.header()))
        return false;
    m_ticket.hasCopy = (linkPage(page) || writeCopy(page)) && append(m_ticket.copyLine());
    if (!m_ticket.hasCopy) {
        const int error = errno;
        remove();
        errno = error;
    }
    return m_ticket.hasCopy;
}

// The page's own file takes the copy's name too: once the new page takes the page's name, the old
// file lives on under the copy's alone, its bytes untouched, and nothing had to be copied. Only a
// page of the user's own is kept so (the folder holds only the user's files), and only where the
// folder is on the page's file system.
bool UndoCopy::linkPage(const ResolvedTarget &page)
{
    if (page.status.st_uid != ::geteuid())
        return false;
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(page.reader.get());
    const QByteArray copyName = m_ticket.stem + BackupFile::CopyEnding;
    if (::linkat(AT_FDCWD, self.constData(), m_session.folder().fd(), copyName.constData(),
                 AT_SYMLINK_FOLLOW) != 0)
        return false;
    m_made = Made::Copy;
    CheckedPieces counted([](const char *, qint64) { return true; });
    if (!copyPieces(readerAt(page.reader.get()), 0, counted.piece()))
        return false;
    m_ticket.copySize = counted.size();
    m_ticket.copyChecksum = counted.checksum();
    return true;
}

// A copy of the page's bytes, written under a name of its own until it is whole. Not synced: a
// copy a power cut damages is never used.
bool UndoCopy::writeCopy(const ResolvedTarget &page)
{
    if (m_made != Made::Nothing)
        return false; // the page's file was linked, and could not be read
    const int folder = m_session.folder().fd();
    const QByteArray partName = m_ticket.stem + BackupFile::PartEnding;
    const QByteArray copyName = m_ticket.stem + BackupFile::CopyEnding;
    UniqueFd copy(::openat(folder, partName.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!copy.isOpen())
        return false;
    m_made = Made::Part;
    if (!copyCounted(page.reader.get(), copy.get(), m_ticket.copySize, m_ticket.copyChecksum) ||
        !copy.close() ||
        ::renameat2(folder, partName.constData(), folder, copyName.constData(), RENAME_NOREPLACE) !=
            0)
        return false;
    m_made = Made::Copy;
    return true;
}

bool UndoCopy::adopt(const ResolvedTarget &page, const BackupFile &backup)
{
    m_ticket = UndoTicket::of(page.status, page.path);
    m_ticket.stem = backup.stem();
    m_ticket.hasCopy = true;
    m_ticket.copySize = backup.size();
    m_ticket.copyChecksum = backup.checksum();
    return recordTicket(page, m_ticket.header() + m_ticket.copyLine());
}

NewContent UndoCopy::recording(const NewContent &content)
{
    return [this, content](const ReadAt &original, const WritePiece &out) {
        CheckedPieces written(out);
        if (!content(original, written.piece()))
            return false;
        m_ticket.hasWritten = true;
        m_ticket.writtenSize = written.size();
        m_ticket.writtenChecksum = written.checksum();
        return append(m_ticket.writtenLine());
    };
}

bool UndoCopy::append(const QByteArray &line)
{
    return m_session.file()->add(line);
}

void UndoCopy::keep()
{
    m_session.add({m_ticket, m_page});
    m_recorded = false;
    m_made = Made::Nothing;
}

// The ticket is let go before the copy goes: a copy left without one is cleared away by the next
// search (findInterruptedWrites).
void UndoCopy::remove()
{
    if (m_recorded)
        m_session.file()->letGo(m_ticket.stem);
    const BackupFolder &folder = m_session.folder();
    if (m_made == Made::Part)
        folder.remove(m_ticket.stem + BackupFile::PartEnding);
    if (m_made == Made::Copy)
        folder.remove(m_ticket.stem + BackupFile::CopyEnding);
    m_recorded = false;
    m_made = Made::Nothing;
}

} // namespace tovrell

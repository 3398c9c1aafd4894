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

bool UndoCopy::createTicket(const ResolvedTarget &page, const QByteArray &stem,
                            const QByteArray &content)
{
    const BackupFolder &folder = m_session.folder();
    if (stem.isEmpty())
        m_ticket = folder.createTicket(
            page.name + '.', BackupFile::NewUndoEnding, BackupFile::UndoEnding, content, false,
            [&folder](const QByteArray &candidate) { return isStemFree(folder, candidate); },
            m_stem);
    else
        m_ticket =
            folder.createTicketAt(stem, BackupFile::NewUndoEnding, BackupFile::UndoEnding, content);
    if (!m_ticket.isOpen()) {
        m_stem.clear();
        return false;
    }
    if (!stem.isEmpty())
        m_stem = stem;
    m_page = QFile::decodeName(page.path);
    return true;
}

bool UndoCopy::copyPage(const ResolvedTarget &page)
{
    m_ticketContent = UndoTicket::of(page.status, page.path, m_session.name());
    if (!createTicket(page, QByteArray(), m_ticketContent.header()))
        return false;
    m_ownCopy = true;
    m_ticketContent.hasCopy =
        (linkPage(page) || writeCopy(page)) && append(m_ticketContent.copyLine());
    if (!m_ticketContent.hasCopy) {
        const int error = errno;
        remove();
        errno = error;
    }
    return m_ticketContent.hasCopy;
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
    const QByteArray copyName = m_stem + BackupFile::CopyEnding;
    const int folder = m_session.folder().fd();
    if (::linkat(AT_FDCWD, self.constData(), folder, copyName.constData(), AT_SYMLINK_FOLLOW) != 0)
        return false;
    CheckedPieces counted([](const char *, qint64) { return true; });
    if (copyPieces(readerAt(page.reader.get()), 0, counted.piece())) {
        m_ticketContent.copySize = counted.size();
        m_ticketContent.copyChecksum = counted.checksum();
        return true;
    }
    const int error = errno;
    ::unlinkat(folder, copyName.constData(), 0);
    errno = error;
    return false;
}

// A copy of the page's bytes, written under a name of its own until it is whole. Not synced: a
// copy a power cut damages is never used.
bool UndoCopy::writeCopy(const ResolvedTarget &page)
{
    const int folder = m_session.folder().fd();
    const QByteArray partName = m_stem + BackupFile::PartEnding;
    const QByteArray copyName = m_stem + BackupFile::CopyEnding;
    UniqueFd copy(::openat(folder, partName.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return copy.isOpen() &&
           copyCounted(page.reader.get(), copy.get(), m_ticketContent.copySize,
                       m_ticketContent.copyChecksum) &&
           copy.close() &&
           ::renameat(folder, partName.constData(), folder, copyName.constData()) == 0;
}

bool UndoCopy::adopt(const ResolvedTarget &page, const BackupFile &backup)
{
    m_ticketContent = UndoTicket::of(page.status, page.path, m_session.name());
    m_ticketContent.hasCopy = true;
    m_ticketContent.copySize = backup.size();
    m_ticketContent.copyChecksum = backup.checksum();
    m_ownCopy = false;
    return createTicket(page, backup.stem(),
                        m_ticketContent.header() + m_ticketContent.copyLine());
}

NewContent UndoCopy::recording(const NewContent &content)
{
    return [this, content](const ReadAt &original, const WritePiece &out) {
        CheckedPieces written(out);
        if (!content(original, written.piece()))
            return false;
        m_ticketContent.hasWritten = true;
        m_ticketContent.writtenSize = written.size();
        m_ticketContent.writtenChecksum = written.checksum();
        return append(m_ticketContent.writtenLine());
    };
}

bool UndoCopy::append(const QByteArray &line)
{
    return posix::writeFully(m_ticket.get(), line.constData(), line.size());
}

void UndoCopy::keep()
{
    m_session.add({m_stem, m_page});
    m_ticket.close();
    m_stem.clear();
}

void UndoCopy::remove()
{
    if (m_stem.isEmpty())
        return;
    const BackupFolder &folder = m_session.folder();
    folder.remove(m_stem + BackupFile::UndoEnding);
    if (m_ownCopy) {
        folder.remove(m_stem + BackupFile::PartEnding);
        folder.remove(m_stem + BackupFile::CopyEnding);
    }
    m_ticket.close();
    m_stem.clear();
}

} // namespace tovrell

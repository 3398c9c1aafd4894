// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/UndoSessionFile.h"

#include "posix/PieceIo.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tovrell {

namespace {

const QByteArray FirstLine = "tovrell undo session 1";

// The whole lines of a session's file, without their line breaks.
QList<QByteArray> wholeLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // cut off, or empty after the last line break
    return lines;
}

// The stem a "ticket" or "gone" line names; empty when `line` is no such line.
QByteArray stemOf(const QByteArray &line, const QByteArray &keyword)
{
    if (!line.startsWith(keyword + ' '))
        return QByteArray();
    const QByteArray hex = line.mid(keyword.size() + 1);
    const QByteArray stem = QByteArray::fromHex(hex);
    // A plain name in the folder, written as this program writes it.
    if (stem.isEmpty() || stem.toHex() != hex || stem.contains('/') || stem == "." || stem == "..")
        return QByteArray();
    return stem;
}

bool isTicketStart(const QByteArray &line)
{
    return line.startsWith("ticket ") || line.startsWith("gone ");
}

void forgetTicket(QList<UndoTicket> &tickets, const QByteArray &stem)
{
    tickets.removeIf([&stem](const UndoTicket &ticket) { return ticket.stem == stem; });
}

} // namespace

UndoSessionFile UndoSessionFile::create(const BackupFolder &folder, QByteArray &name)
{
    UndoSessionFile file;
    QByteArray stem;
    const QByteArray content = FirstLine + '\n';
    file.m_fd = folder.createTicket(
        "undo.", NewEnding, Ending, content, false, [](const QByteArray &) { return true; }, stem);
    if (!file.isOpen())
        return file;
    name = stem + Ending;
    file.m_length = content.size();
    file.m_tickets = QList<UndoTicket>();
    return file;
}

UndoSessionFile UndoSessionFile::take(const BackupFolder &folder, const QByteArray &name)
{
    UndoSessionFile file;
    file.m_fd = folder.openOwnFile(name, O_RDWR);
    if (!file.isOpen())
        return file;
    if (::flock(file.m_fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        file.m_fd.close();
        errno = error;
        return file;
    }
    struct stat status;
    QByteArray bytes;
    if (::fstat(file.m_fd.get(), &status) != 0 || status.st_size > Longest ||
        !readPrefix(readerAt(file.m_fd.get()), Longest, bytes))
        return file; // kept, never added to: what it holds is unknown
    file.m_tickets = readUndoSession(bytes);
    file.m_length = bytes.lastIndexOf('\n') + 1;
    // A line a killed program cut off is no part of it.
    if (file.m_tickets && file.m_length < bytes.size() &&
        ::ftruncate(file.m_fd.get(), file.m_length) != 0)
        file.m_tickets.reset();
    return file;
}

bool UndoSessionFile::add(const QByteArray &lines)
{
    if (!m_tickets) {
        errno = EINVAL;
        return false;
    }
    const ssize_t written = ::pwrite(m_fd.get(), lines.constData(), size_t(lines.size()), m_length);
    if (written == lines.size()) {
        m_length += written;
        return true;
    }
    const int error = written < 0 ? errno : ENOSPC;
    if (::ftruncate(m_fd.get(), m_length) != 0)
        m_tickets.reset(); // a cut-off line stays: nothing more is added after it
    errno = error;
    return false;
}

bool UndoSessionFile::letGo(const QByteArray &stem)
{
    if (!add("gone " + stem.toHex() + '\n'))
        return false;
    forgetTicket(*m_tickets, stem);
    return true;
}

std::optional<QList<UndoTicket>> readUndoSession(const QByteArray &bytes)
{
    const QList<QByteArray> lines = wholeLines(bytes);
    if (lines.isEmpty() || lines.first() != FirstLine)
        return std::nullopt;
    QList<UndoTicket> tickets;
    for (qsizetype at = 1; at < lines.size();) {
        const QByteArray gone = stemOf(lines[at], "gone");
        if (!gone.isEmpty()) {
            forgetTicket(tickets, gone);
            ++at;
            continue;
        }
        UndoTicket ticket;
        ticket.stem = stemOf(lines[at], "ticket");
        if (ticket.stem.isEmpty())
            return std::nullopt;
        qsizetype end = at + 1;
        while (end < lines.size() && !isTicketStart(lines[end]))
            ++end;
        // A ticket cut off before its path (a power cut in the middle of its first lines) belongs
        // to a write that had not begun; the search lets it go with a line after it.
        if (!ticket.readLines(lines.mid(at + 1, end - at - 1)))
            return std::nullopt;
        forgetTicket(tickets, ticket.stem);
        tickets.append(ticket);
        at = end;
    }
    return tickets;
}

QSet<QByteArray> stemsNamedBySessions(const BackupFolder &folder, const QList<QByteArray> &names)
{
    QSet<QByteArray> stems;
    for (const QByteArray &name : names) {
        QByteArray sessionStem;
        QByteArray bytes;
        if (!hasEnding(name, UndoSessionFile::Ending, sessionStem))
            continue;
        const UniqueFd file = folder.openOwnFile(name, O_RDONLY);
        if (!file.isOpen() || !readPrefix(readerAt(file.get()), UndoSessionFile::Longest, bytes))
            continue;
        QSet<QByteArray> named;
        for (const QByteArray &line : wholeLines(bytes)) {
            const QByteArray ticket = stemOf(line, "ticket");
            if (!ticket.isEmpty())
                named.insert(ticket);
            else
                named.remove(stemOf(line, "gone"));
        }
        stems.unite(named);
    }
    return stems;
}

} // namespace tovrell

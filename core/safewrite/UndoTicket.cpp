// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/UndoTicket.h"

#include "safewrite/Checksum.h"
#include "safewrite/PageIdentity.h"

#include <QList>

namespace tovrell {

namespace {

const QByteArray UndoFirstLine = "tovrell undo ticket 1";

// The fields of a line that starts with `keyword` and has `count` more; empty when it does not.
QList<QByteArray> fieldsOf(const QByteArray &line, const char *keyword, qsizetype count)
{
    QList<QByteArray> fields = line.split(' ');
    if (fields.size() != count + 1 || fields.first() != keyword)
        return {};
    fields.removeFirst();
    return fields;
}

// A size and a checksum in hex, as the "copy" and "written" lines hold them.
bool readSizeAndChecksum(const QByteArray &line, const char *keyword, qint64 &size,
                         quint64 &checksum)
{
    const QList<QByteArray> fields = fieldsOf(line, keyword, 2);
    bool sizeOk = false;
    bool checksumOk = false;
    if (fields.isEmpty())
        return false;
    size = fields[0].toLongLong(&sizeOk);
    checksum = fields[1].toULongLong(&checksumOk, 16);
    return sizeOk && checksumOk && size >= 0;
}

QByteArray sizeAndChecksum(const char *keyword, qint64 size, quint64 checksum)
{
    return keyword + (' ' + QByteArray::number(size)) + ' ' + QByteArray::number(checksum, 16) +
           '\n';
}

// Whether every field reads as a number, each then in `numbers`.
bool readNumbers(const QList<QByteArray> &fields, QList<qint64> &numbers)
{
    numbers.clear();
    for (const QByteArray &field : fields) {
        bool ok = false;
        numbers.append(field.toLongLong(&ok));
        if (!ok)
            return false;
    }
    return !fields.isEmpty();
}

// A session's lock file is named by a plain name in the same folder.
bool isPlainName(const QByteArray &name)
{
    return !name.isEmpty() && !name.contains('/') && name != "." && name != "..";
}

} // namespace

UndoTicket UndoTicket::of(const struct stat &page, const QByteArray &pagePath,
                          const QByteArray &session)
{
    UndoTicket ticket;
    ticket.madeNs = nowNs();
    ticket.session = session;
    ticket.owner = page.st_uid;
    ticket.group = page.st_gid;
    ticket.mode = page.st_mode & 07777;
    ticket.pageModifiedNs = modifiedNsOf(page);
    ticket.pagePath = pagePath;
    return ticket;
}

QByteArray UndoTicket::header() const
{
    return UndoFirstLine + "\nmade " + QByteArray::number(madeNs) + "\nsession " + session +
           "\npage " + QByteArray::number(quint64(owner)) + ' ' + QByteArray::number(quint64(group)) +
           ' ' + QByteArray::number(quint64(mode)) + ' ' + QByteArray::number(pageModifiedNs) +
           "\npath " + pagePath.toHex() + '\n';
}

QByteArray UndoTicket::copyLine() const
{
    return sizeAndChecksum("copy", copySize, copyChecksum);
}

QByteArray UndoTicket::writtenLine() const
{
    return sizeAndChecksum("written", writtenSize, writtenChecksum);
}

bool UndoTicket::isAsWritten(const struct stat &status, const ReadAt &read) const
{
    // The cheap comparisons first: most changes show there without reading a byte.
    if (!hasWritten || status.st_size != writtenSize || status.st_uid != owner ||
        status.st_gid != group || (status.st_mode & 07777) != mode)
        return false;
    const std::optional<quint64> checksum = checksumOf(read, writtenSize);
    return checksum && *checksum == writtenChecksum;
}

std::optional<UndoTicket> UndoTicket::parse(const QByteArray &bytes)
{
    // The last line counts only when it ends.
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();
    if (lines.size() < 5 || lines.size() > 7 || lines[0] != UndoFirstLine)
        return std::nullopt;
    UndoTicket ticket;
    QList<qint64> numbers;
    if (!readNumbers(fieldsOf(lines[1], "made", 1), numbers))
        return std::nullopt;
    ticket.madeNs = numbers[0];
    const QList<QByteArray> session = fieldsOf(lines[2], "session", 1);
    if (session.isEmpty() || !isPlainName(session[0]))
        return std::nullopt;
    ticket.session = session[0];
    if (!readNumbers(fieldsOf(lines[3], "page", 4), numbers))
        return std::nullopt;
    ticket.owner = uid_t(numbers[0]);
    ticket.group = gid_t(numbers[1]);
    ticket.mode = mode_t(numbers[2]);
    ticket.pageModifiedNs = numbers[3];
    const QList<QByteArray> path = fieldsOf(lines[4], "path", 1);
    if (path.isEmpty() || path[0].isEmpty())
        return std::nullopt;
    ticket.pagePath = QByteArray::fromHex(path[0]);
    if (lines.size() > 5) {
        ticket.hasCopy =
            readSizeAndChecksum(lines[5], "copy", ticket.copySize, ticket.copyChecksum);
        if (!ticket.hasCopy)
            return std::nullopt;
    }
    if (lines.size() > 6) {
        ticket.hasWritten = readSizeAndChecksum(lines[6], "written", ticket.writtenSize,
                                                ticket.writtenChecksum);
        if (!ticket.hasWritten)
            return std::nullopt;
    }
    return ticket;
}

} // namespace tovrell

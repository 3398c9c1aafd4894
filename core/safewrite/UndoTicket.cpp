// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/UndoTicket.h"

#include "safewrite/Checksum.h"
#include "safewrite/PageIdentity.h"

#include <QList>

namespace tovrell {

namespace {

// The fields of a line that starts with `keyword` and has `count` more; empty when it does not.
QList<QByteArray> fieldsOf(const QByteArray &line, const char *keyword, qsizetype count)
{
    // Splitting on single spaces means a doubled or trailing space yields an empty field and so a
    // wrong count. For example, "copy 5120 9f86" with keyword "copy" and count 2 splits into three
    // fields and returns {"5120", "9f86"}.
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
    // An empty list means the keyword or the field count did not match, so the line is rejected
    // before anything is parsed.
    if (fields.isEmpty())
        return false;
    // The size is read in decimal and the checksum in hex, matching what sizeAndChecksum writes.
    // Both outputs may already be overwritten when the function returns false.
    size = fields[0].toLongLong(&sizeOk);
    checksum = fields[1].toULongLong(&checksumOk, 16);
    return sizeOk && checksumOk && size >= 0;
}

QByteArray sizeAndChecksum(const char *keyword, qint64 size, quint64 checksum)
{
    // The parentheses make the first concatenation a QByteArray. Without them, `keyword + ' '`
    // would be pointer arithmetic on the char pointer.
    return keyword + (' ' + QByteArray::number(size)) + ' ' + QByteArray::number(checksum, 16) +
           '\n';
}

// Whether every field reads as a number, each then in `numbers`.
bool readNumbers(const QList<QByteArray> &fields, QList<qint64> &numbers)
{
    // Cleared first so that a list reused across calls never keeps numbers from an earlier line.
    numbers.clear();
    for (const QByteArray &field : fields) {
        bool ok = false;
        numbers.append(field.toLongLong(&ok));
        if (!ok)
            return false;
    }
    // An empty field list, which fieldsOf gives for a wrong keyword or count, counts as a failure
    // here.
    return !fields.isEmpty();
}

} // namespace

UndoTicket UndoTicket::of(const struct stat &page, const QByteArray &pagePath)
{
    UndoTicket ticket;
    // Only the stem is left unset here; every other header field comes from the clock or the
    // page's status.
    ticket.madeNs = nowNs();
    ticket.owner = page.st_uid;
    ticket.group = page.st_gid;
    // Masking with 07777 drops the file-type bits of st_mode and keeps the permission, setuid,
    // setgid and sticky bits, the same mask isAsWritten compares.
    ticket.mode = page.st_mode & 07777;
    ticket.pageModifiedNs = modifiedNsOf(page);
    ticket.pagePath = pagePath;
    return ticket;
}

QByteArray UndoTicket::header() const
{
    // The stem and the path go out in hex, so spaces or line breaks in them cannot break the
    // space- and line-based format that readLines parses. The ids and the mode are widened to
    // quint64 to pick an unsigned QByteArray::number overload.
    return "ticket " + stem.toHex() + "\nmade " + QByteArray::number(madeNs) + "\npage " +
           QByteArray::number(quint64(owner)) + ' ' + QByteArray::number(quint64(group)) + ' ' +
           QByteArray::number(quint64(mode)) + ' ' + QByteArray::number(pageModifiedNs) +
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
    // Returns false when checksumOf gives no value, such as on a failed read, as well as when the
    // checksum differs.
    const std::optional<quint64> checksum = checksumOf(read, writtenSize);
    return checksum && *checksum == writtenChecksum;
}

bool UndoTicket::readLines(const QList<QByteArray> &lines)
{
    QList<qint64> numbers;
    // A ticket has at most five lines after its "ticket" line, so a longer list is not a ticket.
    if (lines.size() > 5)
        return false;
    // Each line is read only if present, in fixed order, so a ticket cut off after any line still
    // loads what it has.
    if (lines.size() > 0) {
        if (!readNumbers(fieldsOf(lines[0], "made", 1), numbers))
            return false;
        madeNs = numbers[0];
    }
    if (lines.size() > 1) {
        if (!readNumbers(fieldsOf(lines[1], "page", 4), numbers))
            return false;
        // The numbers are parsed as qint64 and then narrowed to the POSIX id and mode types.
        owner = uid_t(numbers[0]);
        group = gid_t(numbers[1]);
        mode = mode_t(numbers[2]);
        pageModifiedNs = numbers[3];
    }
    if (lines.size() > 2) {
        const QList<QByteArray> path = fieldsOf(lines[2], "path", 1);
        // An empty hex path is rejected, since it would decode to no path at all.
        if (path.isEmpty() || path[0].isEmpty())
            return false;
        pagePath = QByteArray::fromHex(path[0]);
    }
    // hasCopy stays false both when the line is absent and when it is malformed. The last line
    // tells the two cases apart.
    hasCopy = lines.size() > 3 && readSizeAndChecksum(lines[3], "copy", copySize, copyChecksum);
    hasWritten =
        lines.size() > 4 && readSizeAndChecksum(lines[4], "written", writtenSize, writtenChecksum);
    // `>` binds tighter than `==`, so each flag is compared with whether its line exists. For
    // example, four lines with a bad "copy" line give hasCopy false against true, and the result
    // is false.
    return hasCopy == lines.size() > 3 && hasWritten == lines.size() > 4;
}

} // namespace tovrell

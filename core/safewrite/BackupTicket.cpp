// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/BackupTicket.h"

#include <QList>

namespace tovrell {

namespace {

const QByteArray FirstLineStart = "tovrell backup ticket ";
// parse accepts both this version-1 line and FirstLine, which carries the current Version.
const QByteArray FirstVersionLine = FirstLineStart + '1';
const QByteArray FirstLine = FirstLineStart + QByteArray::number(BackupTicket::Version);

// fields[0] is the keyword, and exactly `count` numbers must follow it. For example, "page 2049
// 1234567 5120 1765740000000000000" with count 4 has 5 fields. An empty field from a doubled space
// fails toLongLong. numbers is cleared first because it is reused from line to line.
bool readNumbers(const QList<QByteArray> &fields, qsizetype count, QList<qint64> &numbers)
{
    if (fields.size() != count + 1)
        return false;
    numbers.clear();
    for (qsizetype index = 1; index < fields.size(); ++index) {
        bool ok = false;
        numbers.append(fields[index].toLongLong(&ok));
        if (!ok)
            return false;
    }
    return true;
}

bool readBackupLine(const QByteArray &line, BackupTicket &ticket)
{
    // The size is read in decimal and the checksum in hex, as backupLine writes them. hasBackup is
    // set only when both parse.
    const QList<QByteArray> backup = line.split(' ');
    bool sizeOk = false;
    bool checksumOk = false;
    if (backup.size() != 3 || backup.first() != "backup")
        return false;
    ticket.backupSize = backup[1].toLongLong(&sizeOk);
    ticket.backupChecksum = backup[2].toULongLong(&checksumOk, 16);
    ticket.hasBackup = sizeOk && checksumOk;
    return ticket.hasBackup;
}

} // namespace

QByteArray BackupTicket::header() const
{
    // The path is written in hex so that spaces or newlines in it cannot break parse's splits on '
    // ' and '\n'.
    return FirstLine + "\nmade " + QByteArray::number(madeNs) + "\npage " +
           QByteArray::number(quint64(device)) + ' ' + QByteArray::number(quint64(inode)) + ' ' +
           QByteArray::number(pageSize) + ' ' + QByteArray::number(pageModifiedNs) + "\npath " +
           pagePath.toHex() + '\n';
}

QByteArray BackupTicket::backupLine() const
{
    return "backup " + QByteArray::number(backupSize) + ' ' +
           QByteArray::number(backupChecksum, 16) + '\n';
}

std::optional<BackupTicket> BackupTicket::parse(const QByteArray &bytes)
{
    // The last line counts only when it ends.
    QList<QByteArray> lines = bytes.split('\n');
    // split leaves the text after the last '\n' as a final element, which is empty when the bytes
    // end with one. Dropping it drops any unfinished line: "a\nb\n" keeps a and b, while "a\nb"
    // keeps only a.
    lines.removeLast();
    if (lines.size() < 4 || (lines[0] != FirstLine && lines[0] != FirstVersionLine))
        return std::nullopt;
    BackupTicket ticket;
    ticket.recordsPieces = lines[0] == FirstLine;
    QList<qint64> numbers;
    const QList<QByteArray> made = lines[1].split(' ');
    const QList<QByteArray> page = lines[2].split(' ');
    const QList<QByteArray> path = lines[3].split(' ');
    // split always returns at least one element, so first() is always valid here.
    if (made.first() != "made" || !readNumbers(made, 1, numbers))
        return std::nullopt;
    ticket.madeNs = numbers[0];
    if (page.first() != "page" || !readNumbers(page, 4, numbers))
        return std::nullopt;
    ticket.device = dev_t(numbers[0]);
    ticket.inode = ino_t(numbers[1]);
    ticket.pageSize = numbers[2];
    ticket.pageModifiedNs = numbers[3];
    if (path.size() != 2 || path.first() != "path" || path[1].isEmpty())
        return std::nullopt;
    ticket.pagePath = QByteArray::fromHex(path[1]);
    // Exactly four lines means the backup was never finished.
    if (lines.size() == 4)
        return ticket;
    // A ticket of version 1 ends with its "backup" line; what follows it here are the pieces.
    if ((!ticket.recordsPieces && lines.size() != 5) || !readBackupLine(lines[4], ticket))
        return std::nullopt;
    // This is the byte offset just past the fifth line, found by adding each line's length plus
    // one for its '\n'. The "piece" lines are read from there.
    for (qsizetype line = 0; line < 5; ++line)
        ticket.piecesFrom += lines[line].size() + 1;
    return ticket;
}

} // namespace tovrell

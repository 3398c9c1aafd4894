// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <optional>
#include <sys/stat.h>

namespace tovrell {

// What a backup's ticket records, as lines of text:
//
//   tovrell backup ticket 2
//   made 1765750000123456789                  when the write began (ns since the epoch)
//   page 2049 1234567 5120 1765740000000000000 the page's device, inode, size and modification
//   path 2f686f6d652f...                        time as it was backed up; its real path, in hex
//   backup 5120 9f86d081884c7d65                added once the backup is whole: its size and
//                                               checksum (xxHash XXH3, hex)
//   piece 0 4096 2c1e...                        added before each piece of the new content goes
//   ...                                         into the page (RecordedPiece)
//
// A ticket without its "backup" line belongs to a write that never touched the page. Only whole
// lines count, so a ticket cut off while a line was added reads as it was before. The previous
// version of the program wrote tickets of version 1, which record no pieces: they are read, but
// their page cannot be checked.
struct BackupTicket
{
    static constexpr int Version = 2;
    // Everything up to the "backup" line fits in this many bytes.
    static constexpr qint64 LongestHeader = 64 * 1024;

    qint64 madeNs = 0;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 pageSize = 0;
    qint64 pageModifiedNs = 0;
    QByteArray pagePath;
    bool hasBackup = false;
    qint64 backupSize = 0;
    quint64 backupChecksum = 0;
    bool recordsPieces = true; // false for a ticket of version 1
    qint64 piecesFrom = 0;     // where the "piece" lines begin, after the "backup" line

    // The ticket's lines up to the path, written before the backup is made.
    QByteArray header() const;
    // The line added once the backup is whole.
    QByteArray backupLine() const;

    // The ticket that the bytes (its start, at least LongestHeader bytes where it is longer)
    // hold, its pieces aside; nothing when they are no ticket of a version this program reads.
    static std::optional<BackupTicket> parse(const QByteArray &bytes);
};

} // namespace tovrell

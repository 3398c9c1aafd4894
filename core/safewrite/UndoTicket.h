// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

#include <QByteArray>
#include <QList>
#include <sys/stat.h>

namespace tovrell {

// The ticket of one copy kept for Undo: its lines in its session's file (UndoSessionFile),
//
//   ticket 706167652e68746d2e6b3378...  the stem of the copy's files in the folder, in hex
//   made 1765750000123456789            when the write began (ns since the epoch)
//   page 1000 1000 420 1765740000000000000
//                                       the page's owner, group, mode (decimal) and modification
//                                       time before the write (the write keeps all but the time)
//   path 2f686f6d652f...                its real path, in hex
//   copy 5120 9f86d081884c7d65          once the copy is whole: its size and checksum (XXH3)
//   written 5301 0c4f3a9d81e2b7a4       once the new content has all gone out: its size and
//                                       the checksum of all its bytes
//
// A ticket without its "written" line belongs to a write that was not done.
struct UndoTicket
{
    QByteArray stem;
    qint64 madeNs = 0;
    uid_t owner = 0;
    gid_t group = 0;
    mode_t mode = 0; // the permission bits, 07777
    qint64 pageModifiedNs = 0;
    QByteArray pagePath;
    bool hasCopy = false;
    qint64 copySize = 0;
    quint64 copyChecksum = 0;
    bool hasWritten = false;
    qint64 writtenSize = 0;
    quint64 writtenChecksum = 0;

    // The ticket of a copy of the page with the status `page`, at its real path `pagePath`, made
    // now.
    static UndoTicket of(const struct stat &page, const QByteArray &pagePath);

    // The lines up to the path, written before the copy is made.
    QByteArray header() const;
    // The line added once the copy is whole.
    QByteArray copyLine() const;
    // The line added once the new content has gone out.
    QByteArray writtenLine() const;

    // Whether the page with the status `status` and the bytes `read` is what the write left: the
    // new content, with the owner, group and mode it had before.
    bool isAsWritten(const struct stat &status, const ReadAt &read) const;

    // Reads the ticket's lines after its "ticket" line, `lines` (one line each, without its line
    // break), into the ticket; false when they are not a ticket's first lines in their order.
    // Fewer than three are a ticket cut off before its path.
    bool readLines(const QList<QByteArray> &lines);
};

} // namespace tovrell

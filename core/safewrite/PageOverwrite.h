// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"
#include "safewrite/BackupFile.h"
#include "safewrite/DiskWrites.h"
#include "safewrite/FileSink.h"
#include "safewrite/PageWatch.h"

#include <QByteArray>

namespace tovrell {

// Writes the new content over a page in place, for InPlaceWrite, once its backup is whole. Each
// piece is recorded in the backup's ticket before it goes in, and goes in only while the page is
// as this writer's last write left it: a page another program changes meanwhile is written no
// further (sawChange()). The page's first bytes, as far as the caller's precondition reads them,
// are held back and go in last, after the precondition is checked once more on the page's own
// bytes: until then the page keeps what tells it apart, and the new page takes the old one's
// place with its last piece.
class PageOverwrite
{
public:
    PageOverwrite(int pageFd, DiskWrites &disk, BackupFile &backup, PageWatch &watch);

    // Takes the new content's pieces, in order.
    WritePiece piece();
    // Checks the page once more, then writes the first bytes held back, cuts the page to the
    // new content's length and syncs it. False with errno set when a write fails, or when the page
    // changed (sawChange()).
    bool finish();

    bool sawChange() const { return m_sawChange; }
    // Whether any byte went into the page.
    bool touchedPage() const { return m_touched; }

private:
    bool take(const char *data, qint64 size);
    // Writes through `sink` while the page is as this writer left it, recorded first.
    bool put(FileSink &sink, const char *data, qint64 size);

    int m_page;
    DiskWrites &m_disk;
    BackupFile &m_backup;
    PageWatch &m_watch;
    qint64 m_heldLength; // how many of the first bytes are held back
    QByteArray m_start;  // those of them the content gave so far
    FileSink m_rest;     // the bytes after them
    qint64 m_length = 0; // of the new content so far
    bool m_sawChange = false;
    bool m_touched = false;
};

} // namespace tovrell

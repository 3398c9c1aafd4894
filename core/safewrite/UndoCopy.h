// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "safewrite/ResolvedTarget.h"
#include "safewrite/UndoTicket.h"
#include "safewrite/WriteOutcome.h"

#include <QByteArray>

namespace tovrell {

class BackupFile;
class UndoSession;

// The page as it was before one write, kept in an undo session's folder for Undo: the copy
// ("page.htm.k3x9a.orig"), whose ticket (UndoTicket) the session's file records. A write by
// rename keeps the page's own file under the copy's name where it can, else
// copies the page, before the new one takes its place; a write in place keeps its backup, which
// already holds the page. The new content is checksummed as it goes out, and recorded before the
// new page takes the old one's place, so that Undo can tell the page is still what the write
// left. Unless the write ends Written and the copy is kept, the ticket is let go and what the
// write made is deleted again; a backup it was given stays the backup's.
class UndoCopy
{
public:
    explicit UndoCopy(UndoSession &session);
    ~UndoCopy();
    UndoCopy(const UndoCopy &) = delete;
    UndoCopy &operator=(const UndoCopy &) = delete;

    // By a rename: keeps the page, open and locked as `page`, as the copy, its size and checksum
    // taken on the way. False with errno set when it cannot be kept; nothing is left then.
    bool copyPage(const ResolvedTarget &page);
    // In place: the whole backup of the page `page` becomes the copy. False with errno set when
    // its ticket cannot be recorded.
    bool adopt(const ResolvedTarget &page, const BackupFile &backup);

    // The new content, checksummed on its way to the page, and recorded in the ticket once it has
    // all gone out: the write breaks off when that record cannot be made.
    NewContent recording(const NewContent &content);

    // The write is done: the session keeps the copy.
    void keep();

private:
    // What of the copy this write made, to be deleted again unless it is kept.
    enum class Made
    {
        Nothing,
        Part,
        Copy,
    };

    bool recordTicket(const ResolvedTarget &page, const QByteArray &lines);
    bool linkPage(const ResolvedTarget &page);
    bool writeCopy(const ResolvedTarget &page);
    bool append(const QByteArray &line);
    void remove();

    UndoSession &m_session;
    UndoTicket m_ticket;
    QString m_page;
    bool m_recorded = false; // the session's file records the ticket
    Made m_made = Made::Nothing;
};

} // namespace tovrell

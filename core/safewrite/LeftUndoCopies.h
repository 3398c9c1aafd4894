// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/UniqueFd.h"
#include "safewrite/BackupFolder.h"
#include "safewrite/UndoTicket.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tovrell {

class UndoSession;
class UndoSessionFile;

// A copy kept for Undo that a session nobody holds left behind: the program ended (killed, or
// crashed, or closed without letting it go) after it wrote the page and before the user let the
// copy go.
struct LeftUndoCopy
{
    QString page;       // the page's real path
    QString copy;       // its bytes before the write
    bool whole = true;  // the copy has the size and checksum its ticket recorded; one that has not
                        // is never used, only kept
    qint64 madeNs = 0;  // when the write began, by the system's clock
    QByteArray session; // the name of the file of the session that left it, in the copy's folder
};

// The copies in `folder` that no running copy of the program holds, the newest first: undone in
// that order, a page written several times goes back to its first state. Only session files of
// this program's making are taken. What is left of writes that were not done (their ticket
// without its "written" line) is deleted and their tickets let go, as are tickets whose copy is
// gone; the files of sessions that hold nothing are deleted. A copy whose write in place was cut
// off is the interrupted write's, offered by findInterruptedWrites, and not here. A folder that is
// not the user's alone is not searched: nothing is found, and `refusedFor`, when given, is set to
// EPERM (else to the error that kept the folder from being read, ENOENT for none, or 0).
QList<LeftUndoCopy> findLeftUndoCopies(const QString &folder, int *refusedFor = nullptr);

// Lets a left copy go when the user does: its ticket, then the copy; false, with nothing deleted,
// while a running copy of the program holds it or when it is gone.
bool releaseLeftCopy(const LeftUndoCopy &copy);

// A copy kept for Undo, its session's file locked while it is used or let go, so that no other copy
// of the program offers or uses it meanwhile.
class HeldUndoCopy
{
public:
    // The copy with the ticket `ticket`, which the session `session`, open, holds. Nothing, with
    // errno set, when the session's folder cannot be opened.
    static std::optional<HeldUndoCopy> hold(const UndoSession &session, const UndoTicket &ticket);
    // A copy a session left. Nothing, with errno EWOULDBLOCK, while a running copy of the program
    // holds the session; with another errno when the copy's ticket is gone or no ticket of this
    // program's making.
    static std::optional<HeldUndoCopy> holdLeft(const LeftUndoCopy &copy);

    const UndoTicket &ticket() const { return m_ticket; }
    QString folderPath() const { return m_folder.path(); }
    // The copy, open for reading; not open when it cannot be (errno set).
    int copy() const { return m_copy.get(); }
    // Whether the copy has the size and checksum the ticket recorded.
    bool isWhole() const;
    // Lets the ticket go, then deletes the copy; the file of a left session that holds no copy
    // after it goes too.
    void discard();

private:
    HeldUndoCopy() = default;

    BackupFolder m_folder;
    std::shared_ptr<UndoSessionFile> m_session;
    QByteArray m_leftSession; // the file's name, for a session left
    UniqueFd m_copy;
    UndoTicket m_ticket;
};

} // namespace tovrell

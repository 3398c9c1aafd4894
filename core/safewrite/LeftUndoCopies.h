// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/UniqueFd.h"
#include "safewrite/BackupFolder.h"
#include "safewrite/UndoTicket.h"

#include <QList>
#include <QString>
#include <optional>

namespace tovrell {

// A copy kept for Undo that a session nobody holds left behind: the program ended (killed, or
// crashed, or closed without letting it go) after it wrote the page and before the user let the
// copy go.
struct LeftUndoCopy
{
    QString page; // the page's real path
    QString copy; // its bytes before the write
    bool whole = true; // the copy has the size and checksum its ticket recorded; one that has not
                       // is never used, only kept
    qint64 madeNs = 0; // when the write began, by the system's clock
};

// The copies in `folder` that no running copy of the program holds, the newest first: undone in
// that order, a page written several times goes back to its first state. Only tickets of this
// program's making are taken, as findInterruptedWrites takes them. What is left of writes that
// were not done (their ticket without its "written" line), tickets whose copy is gone and the
// lock files of sessions that hold nothing are deleted. A copy whose write in place was cut off
// is the interrupted write's, offered by findInterruptedWrites, and not here. A folder that is not
// the user's alone is not searched: nothing is found, and `refusedFor`, when given, is set to EPERM
// (else to the error that kept the folder from being read, ENOENT for none, or 0).
QList<LeftUndoCopy> findLeftUndoCopies(const QString &folder, int *refusedFor = nullptr);

// Deletes a left copy and its ticket when the user lets it go; false, with nothing deleted, while
// a running copy of the program holds it or when it is gone.
bool releaseLeftCopy(const LeftUndoCopy &copy);

// A copy kept for Undo, its ticket locked while it is used or let go, so that no other copy of the
// program offers or uses it meanwhile.
class HeldUndoCopy
{
public:
    // The copy of the stem `stem` in the folder `folder`. Nothing, with errno EWOULDBLOCK, when
    // another copy of the program holds it; with another errno when it is gone or no copy of this
    // program's making.
    static std::optional<HeldUndoCopy> hold(const QString &folder, const QByteArray &stem);
    // The same for a copy a session left; EWOULDBLOCK too while a running copy holds the session.
    static std::optional<HeldUndoCopy> holdLeft(const LeftUndoCopy &copy);

    const UndoTicket &ticket() const { return m_ticketContent; }
    QString folderPath() const { return m_folder.path(); }
    // The copy, open for reading; not open when it cannot be (errno set).
    int copy() const { return m_copy.get(); }
    // Whether the copy has the size and checksum the ticket recorded.
    bool isWhole() const;
    // Deletes the ticket, then the copy.
    void discard();

private:
    HeldUndoCopy() = default;

    BackupFolder m_folder;
    UniqueFd m_ticket;
    UniqueFd m_copy;
    UndoTicket m_ticketContent;
    QByteArray m_stem;
};

} // namespace tovrell

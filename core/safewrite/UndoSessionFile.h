// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/UniqueFd.h"
#include "safewrite/BackupFolder.h"
#include "safewrite/UndoTicket.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <optional>

namespace tovrell {

// The file of an undo session ("undo.k3x9a.session") is its lock, and records the tickets of the
// copies the session keeps, one after another, as lines of text:
//
//   tovrell undo session 1
//   ticket 706167652e68746d...          a copy's ticket begins (its stem, in hex); its other
//   made ...                            lines follow as its write goes on (UndoTicket)
//   gone 706167652e68746d...            the copy was let go: put back, or its write failed
//
// Whoever holds its lock (flock, exclusive) adds to it: the session while it lives, then a copy of
// the program that puts its pages back or lets its copies go. Only whole lines count: a line cut
// off while it was added reads as not there, and a failed addition is cut away again. One ticket
// is written at a time, so a ticket's lines follow each other; one may be cut short.
class UndoSessionFile
{
public:
    static constexpr const char *Ending = ".session";
    static constexpr const char *NewEnding = ".session.new"; // while it is made
    // Everything a file of this program's holds fits in this many bytes (some 200,000 tickets).
    static constexpr qint64 Longest = 64 * 1024 * 1024;

    UndoSessionFile() = default;

    // A new session's file in `folder`, locked before it takes its name, so that no search finds
    // it unheld; sets its `name`. Not open, with errno set, when it cannot be made.
    static UndoSessionFile create(const BackupFolder &folder, QByteArray &name);
    // The file `name` in `folder`, locked and read. Not open, with errno EWOULDBLOCK, while a
    // running copy of the program holds it; with another errno when it is gone or no regular file
    // of the user's own.
    static UndoSessionFile take(const BackupFolder &folder, const QByteArray &name);

    bool isOpen() const { return m_fd.isOpen(); }
    // The tickets it recorded when it was taken (none for a new session's) that are not let go,
    // the oldest first; nothing when it is no session file of this program's.
    const std::optional<QList<UndoTicket>> &tickets() const { return m_tickets; }

    // Adds whole lines at its end; false with errno set, and nothing added, when they cannot be.
    bool add(const QByteArray &lines);
    // Records that the copy of the stem `stem` is let go.
    bool letGo(const QByteArray &stem);

private:
    UniqueFd m_fd;
    qint64 m_length = 0; // up to the end of its last whole line
    std::optional<QList<UndoTicket>> m_tickets;
};

// The tickets a session's file holds (`bytes`) that are not let go, the oldest first; nothing when
// the bytes are no session file of this program's.
std::optional<QList<UndoTicket>> readUndoSession(const QByteArray &bytes);

// The stems of the copies that the session files among `names` in `folder` name and have not let
// go, however the rest of each reads: the search keeps their files.
QSet<QByteArray> stemsNamedBySessions(const BackupFolder &folder, const QList<QByteArray> &names);

} // namespace tovrell

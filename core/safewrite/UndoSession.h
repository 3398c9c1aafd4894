// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/UniqueFd.h"
#include "safewrite/BackupFolder.h"
#include "safewrite/TemporaryTicket.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tovrell {

// The copies that let Undo put back the pages a run of Applies wrote, for as long as the caller
// offers Undo. A write given the session (SafeFileWriter::keepUndoCopy) keeps a copy of the page
// as it was, with its ticket (UndoCopy), in the session's folder, which must be the user's
// alone. The session holds one lock file there ("undo.k3x9a.session", flock) for as long as it
// holds copies, and each ticket names it: so a running copy of the program holds any number of
// copies with one descriptor, and copies whose lock file nobody holds were left by a copy of the
// program that ended without letting them go, which the next start offers back
// (findLeftUndoCopies). Used by one thread at a time.
class UndoSession
{
public:
    static constexpr const char *Ending = ".session";
    static constexpr const char *NewEnding = ".session.new"; // while the lock file is made

    // One copy kept: its files' stem in the folder ("page.htm.k3x9a") and the page's real path.
    struct Record
    {
        QByteArray stem;
        QString page;
    };

    // folder: where the copies are kept; empty: SafeFileWriter::defaultBackupFolder().
    explicit UndoSession(const QString &folder = QString());
    // Copies still held stay on disk, to be offered at the next start: call release() once the
    // user lets them go. A session that holds none leaves nothing.
    ~UndoSession();
    UndoSession(const UndoSession &) = delete;
    UndoSession &operator=(const UndoSession &) = delete;

    QString folderPath() const { return m_folderPath; }

    // Opens the folder (made private to the user when missing) and takes the lock file, unless
    // they are open already. False with errno set: EPERM when the folder is not the user's alone.
    bool open();
    const BackupFolder &folder() const { return m_folder; }
    // The lock file's name, which every ticket of the session records.
    QByteArray name() const { return m_name; }
    // The ticket the session's writes by rename record their temporary files in, one at a time;
    // null until the session is open.
    TemporaryTicket *temporaryTicket() { return m_temporary ? &*m_temporary : nullptr; }

    // The copies held, the oldest first.
    const QList<Record> &records() const { return m_records; }
    void add(const Record &record) { m_records.append(record); }
    void forget(const QByteArray &stem);

    // Deletes every copy held and its ticket, then the lock file and the temporary files' ticket:
    // the user no longer needs them.
    // A later write given the session opens it anew.
    void release();

    // Whether a running copy of the program (this one included) holds the session whose lock
    // file is `name` in `folder`.
    static bool isHeld(const BackupFolder &folder, const QByteArray &name);

private:
    QString m_folderPath;
    BackupFolder m_folder;
    UniqueFd m_lock;
    QByteArray m_name;
    std::optional<TemporaryTicket> m_temporary;
    QList<Record> m_records;
};

} // namespace tovrell

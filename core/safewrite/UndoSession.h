// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "safewrite/BackupFolder.h"
#include "safewrite/TemporaryTicket.h"
#include "safewrite/UndoSessionFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace tovrell {

// The copies that let Undo put back the pages a run of Applies wrote, for as long as the caller
// offers Undo. A write given the session (SafeFileWriter::keepUndoCopy) keeps a copy of the page
// as it was (UndoCopy) in the session's folder, which must be the user's alone, and records its
// ticket in the session's file ("undo.k3x9a.session", UndoSessionFile). The session holds that
// file's lock for as long as it holds copies: so a running copy of the program holds any number
// of copies with one descriptor and one file, and copies whose session file nobody holds were
// left by a copy of the program that ended without letting them go, which the next start offers
// back (findLeftUndoCopies). Used by one thread at a time.
class UndoSession
{
public:
    // One copy kept: its ticket, and the page's real path.
    struct Record
    {
        UndoTicket ticket;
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

    // Opens the folder (made private to the user when missing) and makes the session's file,
    // unless they are open already. False with errno set: EPERM when the folder is not the
    // user's alone.
    bool open();
    const BackupFolder &folder() const { return m_folder; }
    // The session's file, which records its copies' tickets; null until the session is open.
    const std::shared_ptr<UndoSessionFile> &file() const { return m_file; }
    // The session's file's name.
    QByteArray name() const { return m_name; }
    // The ticket the session's writes by rename record their temporary files in, one at a time;
    // null until the session is open.
    TemporaryTicket *temporaryTicket() { return m_temporary ? &*m_temporary : nullptr; }

    // The copies held, the oldest first.
    const QList<Record> &records() const { return m_records; }
    void add(const Record &record) { m_records.append(record); }
    void forget(const QByteArray &stem);

    // Deletes the session's file, every copy held and the temporary files' ticket: the user no
    // longer needs them.
    // A later write given the session opens it anew.
    void release();

private:
    QString m_folderPath;
    BackupFolder m_folder;
    std::shared_ptr<UndoSessionFile> m_file;
    QByteArray m_name;
    std::optional<TemporaryTicket> m_temporary;
    QList<Record> m_records;
};

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/PageCharset.h"
#include "posix/UniqueFd.h"

#include <QString>

namespace tovrell {

// How a write of the user's page ended (Create new, Apply, or putting a page back from its
// backup): one value that travels unchanged from the writer's thread to the window, which decides
// how each outcome is shown. It holds nothing tied to a thread. The texts are the system's own.
struct PageWriteResult
{
    enum class Outcome
    {
        Written,           // `written` reads the page as it now is (an existing page's merge)
        UnreadablePage,    // a page in an encoding the wizard cannot read (`unreadable`):
                           // refused, never touched
        CannotOpen,        // an existing page that is gone or is no regular file: nothing written
        CannotCreate,      // a new page that cannot be created: nothing written
        StreamBrokeOff,    // a new page's write broke off (a full disk)
        WriteFailed,       // an existing page's write failed; the page is as it was
        OriginalKept,      // ... and the page could not be put back: it is whole in `backupPath`
        Busy,              // another copy of the program went on writing the page
        NoBackup,          // the page's backup could not be made in the folder `backupPath`
        Changed,           // Apply: the page changed since it was read; nothing written
        ChangedMidway,     // Apply: another program changed the page while it was written in
                           // place; the write stopped, its original is whole in `backupPath`
        BackupGone,        // putting back: the backup `backupPath` is no longer there
        BackupDamaged,     // putting back: the backup is not what was written; kept, unused
        ChangedSinceWrite, // putting back: the page changed after the write was cut off; the
                           // backup is kept
        Unverifiable,      // putting back: the write was cut off in an earlier version of the
                           // program, which recorded too little to tell whether the page changed
                           // since; the backup is kept
    };

    Outcome outcome = Outcome::WriteFailed;
    QString path;        // the page as the user named it
    UniqueFd written;    // Written, an existing page: read-only, on the page as it now is
    QString backupPath;  // OriginalKept, NoBackup, ChangedMidway and the outcomes of putting back
    int errorNumber = 0; // NoBackup, CannotCreate: why (errno)
    UnreadableEncoding unreadable = UnreadableEncoding::Wide; // UnreadablePage: why

    bool succeeded() const { return outcome == Outcome::Written; }
    // The text that tells the user what went wrong.
    QString message() const;
    // OriginalKept: the second text, which names the backup.
    QString backupMessage() const;

    static PageWriteResult of(Outcome outcome, const QString &path);
};

// Said when the backup folder is not the user's alone: no backup is kept or trusted there.
QString sharedBackupFolderMessage(const QString &folder);

} // namespace tovrell

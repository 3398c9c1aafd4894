// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>
#include <memory>

namespace tovrell {

// How a write of the user's page ended (Apply, or putting a page back from its backup): one
// value that travels unchanged from the writer to the window, which decides how each outcome
// is shown. The texts are the system's own.
struct PageWriteResult
{
    enum class Outcome
    {
        Written,        // `written` reads the page as it now is (an existing page's merge)
        WidePage,       // a page in UTF-16 or UTF-32: refused, never touched
        CannotOpen,     // an existing page that is gone or is no regular file: nothing written
        CannotCreate,   // a new page that cannot be created: nothing written
        StreamBrokeOff, // a new page's write broke off (a full disk)
        WriteFailed,    // an existing page's write failed; the page is as it was
        OriginalKept,   // ... and the page could not be put back: it is whole in `backupPath`
        Busy,           // another copy of the program went on writing the page
        NoBackup,       // the page's backup could not be made in the folder `backupPath`
        Failed,         // anything else, said by `error`
    };

    Outcome outcome = Outcome::Failed;
    QString path;                   // the page as the user named it
    std::unique_ptr<QFile> written; // Written: read-only, from the start; may be missing
    QString backupPath;             // OriginalKept, NoBackup
    int errorNumber = 0;            // NoBackup: why (errno)
    QString error;                  // Failed

    bool succeeded() const { return outcome == Outcome::Written; }
    // The text that tells the user what went wrong.
    QString message() const;
    // OriginalKept: the second text, which names the backup.
    QString backupMessage() const;

    static PageWriteResult of(Outcome outcome, const QString &path);
};

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"
#include "safewrite/DiskWrites.h"
#include "safewrite/PageIdentity.h"
#include "safewrite/PageWatch.h"
#include "safewrite/WriteOutcome.h"

#include <QString>
#include <chrono>
#include <functional>
#include <sys/stat.h>

namespace tovrell {

// How long a write waits for another copy of the program to finish writing the same page.
inline constexpr std::chrono::milliseconds DefaultLockWait = std::chrono::seconds(30);

// Writes a user's file so that no failure (full disk, failed sync, crash) leaves it cut
// short, and writes exactly the file the path names as the system resolves it.
// Only a regular file is read or replaced. A read-only file is refused, even for root.
// Usually the new content goes to a temporary file that takes the page's owner, mode, access
// list and attributes and then replaces it by a rename. Where that would change the file (it
// has more than one hard link, or an owner, a list or an attribute the new file cannot be
// given) or the folder refuses a new file, the page is written in place, with a backup.
// One copy of the program writes a page at a time: another copy's write is waited for, and the
// page is then read as it left it. Other programs take no notice of that lock: a change one of
// them makes while the page is written is not written over (PageWatch).
class SafeFileWriter
{
public:
    enum class IfMissing
    {
        Fail,   // a missing file is CannotOpen
        Create, // a missing file is created in its (real) folder
    };

    // backupFolder: where a page written in place is backed up; empty: defaultBackupFolder().
    // disk: the calls that put the bytes on disk; a test's own makes them fail.
    explicit SafeFileWriter(const QString &path, const QString &backupFolder = QString(),
                            DiskWrites &disk = DiskWrites::system());

    // Says whether the page found under the lock (its status, its bytes) is still the one the
    // caller read; checked before anything is written, and again as the last step before the new
    // page takes the old one's place. It reads the same bytes each time.
    using Precondition = PageWatch::Precondition;

    // How long to wait for another copy's write of the page before giving up (Busy).
    void setLockWait(std::chrono::milliseconds wait) { m_lockWait = wait; }

    // The write goes ahead only over a page for which `precondition` holds, else it is Changed
    // (or ChangedMidway, when it stopped writing in place); a page that has gone meanwhile is
    // Changed too (or CannotOpen, with IfMissing::Fail).
    void setPrecondition(Precondition precondition) { m_precondition = std::move(precondition); }
    // The write goes ahead only over the page as it was when `identity` was taken.
    void expectPage(const PageIdentity &identity);

    WriteOutcome write(const NewContent &content, IfMissing ifMissing = IfMissing::Fail);

    // Where backups of pages written in place are kept: the per-user cache folder.
    static QString defaultBackupFolder();

private:
    QString m_path;
    QString m_backupFolder;
    DiskWrites &m_disk;
    std::chrono::milliseconds m_lockWait = DefaultLockWait;
    Precondition m_precondition;
};

} // namespace tovrell

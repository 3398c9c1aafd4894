// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "head/PageWriteResult.h"
#include "safewrite/InterruptedWrites.h"

#include <QByteArray>
#include <QString>

namespace tovrell {

// How the head is written into the chosen page.
enum class TargetKind : qint32
{
    Existing = 0, // merged in front of the page's first <body
    New = 1,      // the page was just made empty; the head becomes its whole content
};

// Creates the file empty (or empties it); only a regular file is emptied.
// Throws InOutError.
void createEmptyFile(const QString &path);

// Writes `headText` into the file at `path`, as the system resolves it, and says how it went.
// New: the file's whole content becomes headText.
// Existing: streams the page, with every CR LF, lone CR and lone LF made CR LF and cut at its
// first "<body" in any letter case (kept whole when there is none), behind headText; the result
// reads the page as it now is. A page that starts with the UTF-8 byte order mark starts with it
// again; a page in UTF-16 or UTF-32 is refused untouched.
// The page is replaced only by a complete, synced copy, so a failed write never leaves it cut
// short.
[[nodiscard]] PageWriteResult applyHead(const QString &path, TargetKind kind,
                                        const QByteArray &headText);

// Puts the backup's bytes back into the page, written safely, and deletes the backup once the
// page is whole. Another copy writing or restoring the page makes it Busy; a backup that is
// gone cannot be opened.
[[nodiscard]] PageWriteResult restoreInterruptedWrite(const InterruptedWrite &write);

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "page/HeadDraft.h"
#include "page/PageDescription.h"
#include "page/PageWriteResult.h"
#include "safewrite/InterruptedWrites.h"
#include "safewrite/SafeFileWriter.h"

#include <QByteArray>
#include <QString>
#include <chrono>

namespace tovrell {

// The one door through which the user's page is written: every write of it goes through the
// safe writer, under the page's lock, and ends in one PageWriteResult.

// Create new: makes the file at `path` empty, creating it when it is missing; only a regular
// file is emptied. A failure is CannotCreate with the error number that says why, or Busy when
// another copy of the program goes on writing the page for longer than `lockWait`.
[[nodiscard]] PageWriteResult createEmptyPage(const QString &path,
                                              std::chrono::milliseconds lockWait = DefaultLockWait);

// Apply: writes the preview's text into the page it was drafted for, in place of the part of the
// page Done read (Changed, untouched, when another program changed that part since;
// ChangedMidway when that program changed the page while it was written in place). The text goes
// out in the page's encoding, and what the preview still shows of the page's own parts as the
// page's own bytes (encodePreview). A page in an encoding the wizard cannot read is refused
// untouched.
[[nodiscard]] PageWriteResult applyHead(const PageDescription &page, const HeadDraft &draft,
                                        const QString &preview);

// Writes `headText` into the page `page` describes, at its path as the system now resolves it,
// and says how it went.
// New: the file's whole content becomes headText.
// Existing: only over a page whose text still starts with the bytes the description read in
// front of where its head ends (Changed, untouched, otherwise): headText takes their place, and
// the rest of the page follows as it then is, with every CR LF, lone CR and lone LF made CR LF.
// A page that starts with the UTF-8 byte order mark starts with it again; a page in an encoding
// the wizard cannot read (unreadableEncodingOf) is refused untouched. The result reads the page
// as it now is.
// The page is replaced only by a complete, synced copy, so a failed write never leaves it cut
// short.
[[nodiscard]] PageWriteResult writeHeadInto(const PageDescription &page,
                                            const QByteArray &headText);

// Puts the backup's bytes back into the page the interrupted write left (restoreInterruptedPage)
// and says how it went: Written, Busy, BackupGone, BackupDamaged, ChangedSinceWrite or
// Unverifiable (the backup kept), or OriginalKept when putting it back broke off.
[[nodiscard]] PageWriteResult restoreInterruptedWrite(const InterruptedWrite &write);

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "head/HeadDraft.h"
#include "page/PageDescription.h"
#include "page/PageWriteResult.h"
#include "safewrite/InterruptedWrites.h"

#include <QByteArray>
#include <QString>

namespace tovrell {

// The one door through which the user's page is written: every write of it goes through the
// safe writer, under the page's lock, and ends in one PageWriteResult.

// Create new: makes the file at `path` empty, creating it when it is missing; only a regular
// file is emptied. A failure is CannotCreate with the error number that says why.
[[nodiscard]] PageWriteResult createEmptyPage(const QString &path);

// Apply: writes the preview's text into the page it was drafted for, and only over the page as
// it was read (Changed, untouched, when another program changed it since; ChangedMidway when
// that program changed it while it was written in place). The text goes out in
// the page's encoding, and what the preview still shows of the page's own parts as the page's own
// bytes (encodePreview). A page in UTF-16 or UTF-32 is refused untouched.
[[nodiscard]] PageWriteResult applyHead(const PageDescription &page, const HeadDraft &draft,
                                        const QString &preview);

// Writes `headText` into the file at `path`, as the system resolves it, and says how it went.
// New: the file's whole content becomes headText.
// Existing: streams the page, with every CR LF, lone CR and lone LF made CR LF and cut at its
// first "<body" in any letter case (kept whole when there is none), behind headText; the result
// reads the page as it now is. A page that starts with the UTF-8 byte order mark starts with it
// again; a page in UTF-16 or UTF-32 is refused untouched.
// The page is replaced only by a complete, synced copy, so a failed write never leaves it cut
// short. `expected`: the page as it was read; an existing page that is no longer it is Changed.
[[nodiscard]] PageWriteResult writeHeadInto(const QString &path, PageKind kind,
                                            const QByteArray &headText,
                                            const std::optional<PageIdentity> &expected = {});

// Puts the backup's bytes back into the page the interrupted write left (restoreInterruptedPage)
// and says how it went: Written, Busy, BackupGone, BackupDamaged, ChangedSinceWrite or
// Unverifiable (the backup kept), or OriginalKept when putting it back broke off.
[[nodiscard]] PageWriteResult restoreInterruptedWrite(const InterruptedWrite &write);

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/AppliedPage.h"

#include "page/ApplyHead.h"
#include "page/NextAlone.h"
#include "page/PagePreview.h"

namespace tovrell {

namespace {

// The page is still as the dry run read it: the same part in front of where its head ends, in
// the same encoding.
bool asPlanned(const PageDescription &page, const PlannedPage &planned)
{
    // This compares against the values planPage() recorded. Any difference in byte order mark,
    // head size, head checksum or encoding name, or a head that could no longer be read to its
    // end, counts as changed.
    return !page.charset.unreadable && page.head.readToItsEnd &&
           page.charset.byteOrderMark == planned.byteOrderMark &&
           page.head.size == planned.headSize && page.head.checksum == planned.headChecksum &&
           page.charset.encoding.name() == planned.encoding;
}

} // namespace

QString AppliedPage::text() const
{
    switch (status) {
    case Status::Written:
        return QStringLiteral("%1: записана").arg(path);
    case Status::Unchanged:
        return QStringLiteral("%1: не изменилась").arg(path);
    case Status::Refused:
        return QStringLiteral("%1: пропущена — %2").arg(path, message);
    case Status::Skipped:
        return QStringLiteral("%1: пропущена — изменена после проверки").arg(path);
    case Status::Failed:
        break;
    }
    // Failed, and any value the switch does not name, ends here with the error message.
    return QStringLiteral("%1: ошибка — %2").arg(path, message);
}

AppliedPage applyPlanned(const PlannedPage &planned, const Answers &current)
{
    AppliedPage applied;
    applied.path = planned.path;
    // A refused plan is reported with its recorded reason, without reading the page again.
    switch (planned.status) {
    case PlannedPage::Status::Refused:
        applied.status = AppliedPage::Status::Refused;
        applied.message = planned.refusal;
        return applied;
    case PlannedPage::Status::Unchanged:
    case PlannedPage::Status::Changes:
        break;
    }
    // The page is read again before anything else. Unchanged is checked only after asPlanned(), so
    // a page edited since the dry run is reported as Skipped, not Unchanged.
    const PageDescription page =
        describePage(planned.path, PageKind::Existing, PageExtent::Whole);
    if (!asPlanned(page, planned)) {
        applied.status = AppliedPage::Status::Skipped;
        return applied;
    }
    if (planned.status == PlannedPage::Status::Unchanged) {
        applied.status = AppliedPage::Status::Unchanged;
        return applied;
    }
    // The draft goes through the same answersWithNextAlone() and draftFor() steps as planPage(),
    // so the head written is the one the dry run described.
    const PagePreview preview = draftFor(page, answersWithNextAlone(page, current));
    const PageWriteResult result = applyHead(preview.page, preview.draft, preview.draft.preview);
    if (result.succeeded()) {
        applied.status = AppliedPage::Status::Written;
    } else if (result.outcome == PageWriteResult::Outcome::Changed) {
        applied.status = AppliedPage::Status::Skipped;
    } else {
        applied.message = result.message();
        // The backup note is added only when the original was kept and a backup path exists.
        if (!result.backupPath.isEmpty() &&
            result.outcome == PageWriteResult::Outcome::OriginalKept)
            applied.message += QStringLiteral(" ") + result.backupMessage();
    }
    return applied;
}

} // namespace tovrell

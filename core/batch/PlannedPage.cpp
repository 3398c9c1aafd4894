// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/PlannedPage.h"

#include "Errors.h"
#include "head/PageMerge.h"
#include "page/HeadChanges.h"
#include "page/NextAlone.h"
#include "page/PageFormat.h"
#include "page/PagePreview.h"
#include "posix/PosixFile.h"
#include "posix/UniqueFd.h"
#include "safewrite/Checksum.h"

#include <QFileInfo>
#include <fcntl.h>

namespace tovrell {

namespace {

// True when Apply would write the page's own bytes: the drafted head is byte for byte the part
// it replaces, and the rest of the page has no line break the write would make CR LF (making one
// only ever adds a byte).
bool writesTheSameBytes(const PagePreview &preview)
{
    // The drafted head is encoded as it would be written. It is compared by size first and then by
    // checksum, against the head read from the page.
    const ExistingHead &head = preview.page.head;
    const QByteArray written =
        encodePreview(preview.draft.preview, preview.page.charset.encoding, preview.draft.kept);
    if (written.size() != head.size || checksumOf(readerOf(written)) != head.checksum)
        return false;
    // The page is opened following links, as the page path itself is what was chosen. If it cannot
    // be opened, the answer is "not the same", which leads to Changes.
    const UniqueFd fd(posix::openRegular(preview.page.path, O_RDONLY, posix::Links::Follow));
    if (!fd.isOpen())
        return false;
    // The rest of the page starts after the 3-byte byte order mark, when there is one, and the
    // head. Example: a mark and a 500-byte head give offset 503.
    const qint64 from = (preview.page.charset.byteOrderMark ? 3 : 0) + head.size;
    qint64 kept = 0;
    qint64 normalised = 0;
    const ReadAt read = readerAt(fd.get());
    // The reader is wrapped so that it counts every byte actually read. An error's negative result
    // is not added.
    const ReadAt counted = [&read, &kept](qint64 offset, char *buffer, qint64 capacity) {
        const qint64 got = read(offset, buffer, capacity);
        kept += qMax<qint64>(got, 0);
        return got;
    };
    // The sink writes nothing; it only counts what normalising would produce. Normalising only
    // ever adds bytes, so equal counts mean the rest would be written unchanged. Example: a
    // 1000-byte rest with one lone LF normalises to 1001 bytes, so the page is Changes.
    return writeNormalised(counted, from,
                           [&normalised](const char *, qint64 size) {
                               normalised += size;
                               return true;
                           }) &&
           normalised == kept;
}

} // namespace

QString PlannedPage::text() const
{
    switch (status) {
    case Status::Refused:
        return QStringLiteral("%1: пропущена — %2").arg(path, refusal);
    case Status::Unchanged:
        return QStringLiteral("%1: не изменится").arg(path);
    case Status::Changes:
        break;
    }
    return QStringLiteral("%1: %2").arg(path, changes.join(QStringLiteral("; ")));
}

PlannedPage planPage(const QString &path, const Answers &current)
{
    PlannedPage planned;
    planned.path = path;
    // This covers both a missing path and a folder chosen by mistake, before any read is tried.
    if (!QFileInfo(path).isFile()) {
        planned.refusal = QStringLiteral("Файл не выбран или отсутствует");
        return planned;
    }
    const PageDescription page = describePage(path, PageKind::Existing, PageExtent::Whole);
    // The refusals are checked in order: unreadable encoding, a head not read to its end, then a
    // head that is too large. The first that applies is the reason shown.
    if (page.charset.unreadable) {
        planned.refusal = unreadableEncodingMessage(*page.charset.unreadable);
        return planned;
    }
    if (!page.head.readToItsEnd) {
        planned.refusal = cannotOpenFileText(path);
        return planned;
    }
    // One page alone warns that such a head is replaced whole; here nobody would see it.
    if (page.head.tooLarge) {
        planned.refusal = headTooLargeMessage();
        return planned;
    }
    // These four values are what applyPlanned() checks again, through asPlanned(), before it
    // writes.
    planned.byteOrderMark = page.charset.byteOrderMark;
    planned.headSize = page.head.size;
    planned.headChecksum = page.head.checksum;
    planned.encoding = page.charset.encoding.name();
    const Answers answers = answersWithNextAlone(page, current);
    const PagePreview preview = draftFor(page, answers);
    // When the bytes would be the same, the page is Unchanged even if the answers differ in form
    // from what the page holds.
    if (writesTheSameBytes(preview)) {
        planned.status = PlannedPage::Status::Unchanged;
        return planned;
    }
    planned.status = PlannedPage::Status::Changes;
    const TextEncoding &encoding = page.charset.encoding;
    for (const HeadChange &change :
         headChanges(page.head, encoding, answers, headFormatOf(page, encoding)))
        planned.changes << change.text();
    // The bytes differ, but no answer changes, so only the head's layout would change, and that is
    // what the line says.
    if (planned.changes.isEmpty())
        planned.changes << QStringLiteral("изменится только разметка заголовка");
    return planned;
}

} // namespace tovrell

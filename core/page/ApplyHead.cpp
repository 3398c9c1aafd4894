// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/ApplyHead.h"

#include "Errors.h"
#include "head/PageMerge.h"
#include "page/UnreadableEncodingCheck.h"
#include "posix/PosixFile.h"
#include "safewrite/Checksum.h"
#include "safewrite/PageRestore.h"
#include "safewrite/SafeFileWriter.h"

namespace tovrell {

namespace {

using Outcome = PageWriteResult::Outcome;

// What a failed write of the page means to the user. A new page that cannot be made, or whose
// write breaks off, is told apart from an existing page's failed write, which keeps it as it was.
PageWriteResult resultOf(WriteOutcome outcome, const QString &path, bool newPage)
{
    PageWriteResult result = PageWriteResult::of(Outcome::WriteFailed, path);
    switch (outcome.kind) {
    case WriteOutcome::Kind::Written:
        result.outcome = Outcome::Written;
        result.written = std::move(outcome.written);
        break;
    case WriteOutcome::Kind::CannotOpen:
        result.outcome = newPage ? Outcome::CannotCreate : Outcome::CannotOpen;
        break;
    case WriteOutcome::Kind::Refused:
        result.outcome = newPage ? Outcome::CannotCreate : Outcome::WriteFailed;
        break;
    case WriteOutcome::Kind::BrokeOff:
        result.outcome = newPage ? Outcome::StreamBrokeOff : Outcome::WriteFailed;
        break;
    case WriteOutcome::Kind::KeptAside:
        result.outcome = newPage ? Outcome::StreamBrokeOff : Outcome::OriginalKept;
        result.backupPath = outcome.backupPath;
        break;
    case WriteOutcome::Kind::Busy:
        result.outcome = Outcome::Busy;
        break;
    case WriteOutcome::Kind::NoBackup:
        result.outcome = Outcome::NoBackup;
        result.backupPath = outcome.backupPath;
        result.errorNumber = outcome.error;
        break;
    case WriteOutcome::Kind::Changed:
        result.outcome = Outcome::Changed;
        break;
    case WriteOutcome::Kind::ChangedMidway:
        result.outcome = Outcome::ChangedMidway;
        result.backupPath = outcome.backupPath;
        break;
    }
    return result;
}

// The head goes in front of the page's text from `cut` on. A UTF-8 byte order mark is no part of
// the text: it stays at the very front. A page whose start shows an encoding the wizard cannot
// read gets nothing: `unreadable` is set, the write fails and the page keeps its bytes.
bool mergeHead(const QByteArray &head, qint64 cut, const ReadAt &original, const WritePiece &out,
               std::optional<UnreadableEncoding> &unreadable)
{
    unreadable = unreadableEncodingOf(original);
    if (unreadable)
        return false;
    char startBytes[4];
    const QByteArrayView start(startBytes, readUpTo(original, 0, startBytes, sizeof startBytes));
    if (!start.startsWith(Utf8ByteOrderMark))
        return writeMerged(head, cut, original, out);
    return out(Utf8ByteOrderMark.data(), Utf8ByteOrderMark.size()) &&
           writeMerged(head, cut, readerFrom(original, Utf8ByteOrderMark.size()), out);
}

// True when the page's text still starts with the bytes its head was read from: the bytes Apply
// replaces are the ones the user was shown. What follows them may have changed: it is kept as it
// now is.
bool startsAsRead(const PageDescription &page, const struct stat &status, const ReadAt &original)
{
    const ExistingHead &head = page.head;
    if (!head.readToItsEnd)
        return false;
    char startBytes[3];
    const bool mark = QByteArrayView(startBytes, readUpTo(original, 0, startBytes,
                                                          sizeof startBytes)) == Utf8ByteOrderMark;
    const qint64 markSize = mark ? Utf8ByteOrderMark.size() : 0;
    return mark == page.charset.byteOrderMark && status.st_size >= markSize + head.size &&
           checksumOf(readerFrom(original, markSize), head.size) == head.checksum;
}

PageWriteResult unreadablePage(const QString &path, UnreadableEncoding why)
{
    PageWriteResult result = PageWriteResult::of(Outcome::UnreadablePage, path);
    result.unreadable = why;
    return result;
}

// A new page holds the head alone, which the preview already shows: no file to read back.
PageWriteResult writeNewPage(const QString &path, const QByteArray &text,
                             std::chrono::milliseconds lockWait = DefaultLockWait)
{
    SafeFileWriter writer(path);
    writer.setLockWait(lockWait);
    PageWriteResult result = resultOf(writer.write(
                                          [&text](const ReadAt &, const WritePiece &out) {
                                              return out(text.constData(), text.size());
                                          },
                                          SafeFileWriter::IfMissing::Create),
                                      path, true);
    result.written.close();
    return result;
}

PageWriteResult mergeIntoPage(const PageDescription &page, const QByteArray &head)
{
    std::optional<UnreadableEncoding> unreadable;
    SafeFileWriter writer(page.path);
    writer.setPrecondition([&page](const struct stat &status, const ReadAt &original) {
        return startsAsRead(page, status, original);
    });
    const qint64 cut = page.head.size;
    WriteOutcome outcome =
        writer.write([&head, cut, &unreadable](const ReadAt &original, const WritePiece &out) {
            return mergeHead(head, cut, original, out, unreadable);
        });
    // A page the wizard cannot read is refused, unless putting back its original failed: then
    // the user must be told where it is.
    if (unreadable && outcome.kind == WriteOutcome::Kind::BrokeOff)
        return unreadablePage(page.path, *unreadable);
    return resultOf(std::move(outcome), page.path, false);
}

} // namespace

PageWriteResult createEmptyPage(const QString &path, std::chrono::milliseconds lockWait)
{
    errno = 0;
    PageWriteResult result = writeNewPage(path, QByteArray(), lockWait);
    result.errorNumber = errno;
    return result;
}

PageWriteResult applyHead(const PageDescription &page, const HeadDraft &draft,
                          const QString &preview)
{
    if (page.charset.unreadable)
        return unreadablePage(page.path, *page.charset.unreadable);
    return writeHeadInto(page, encodePreview(preview, page.charset.encoding, draft.kept));
}

PageWriteResult writeHeadInto(const PageDescription &page, const QByteArray &headText)
{
    return page.kind == PageKind::New ? writeNewPage(page.path, headText)
                                      : mergeIntoPage(page, headText);
}

PageWriteResult restoreInterruptedWrite(const InterruptedWrite &write)
{
    PageWriteResult result = PageWriteResult::of(Outcome::OriginalKept, write.page);
    result.backupPath = write.backup;
    switch (restoreInterruptedPage(write).kind) {
    case RestoreOutcome::Kind::Restored:
        result.outcome = Outcome::Written;
        break;
    case RestoreOutcome::Kind::Busy:
        result.outcome = Outcome::Busy;
        break;
    case RestoreOutcome::Kind::BackupGone:
        result.outcome = Outcome::BackupGone;
        break;
    case RestoreOutcome::Kind::Damaged:
        result.outcome = Outcome::BackupDamaged;
        break;
    case RestoreOutcome::Kind::Changed:
        result.outcome = Outcome::ChangedSinceWrite;
        break;
    case RestoreOutcome::Kind::Unverifiable:
        result.outcome = Outcome::Unverifiable;
        break;
    case RestoreOutcome::Kind::BrokeOff:
        break;
    }
    return result;
}

} // namespace tovrell

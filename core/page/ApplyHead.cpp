// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/ApplyHead.h"

#include "Errors.h"
#include "encoding/PageCharset.h"
#include "head/PageMerge.h"
#include "posix/PosixFile.h"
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

// The head goes in front of the page's text. A UTF-8 byte order mark is no part of the text:
// it stays at the very front. A page in UTF-16 or UTF-32 gets nothing: `wide` is set, the write
// fails and the page keeps its bytes.
bool mergeHead(const QByteArray &head, const ReadAt &original, const WritePiece &out, bool &wide)
{
    char startBytes[4];
    const QByteArrayView start(startBytes, readUpTo(original, 0, startBytes, sizeof startBytes));
    wide = startsWide(start);
    if (wide)
        return false;
    if (!start.startsWith(Utf8ByteOrderMark))
        return writeMerged(head, original, out);
    const qint64 markSize = Utf8ByteOrderMark.size();
    const ReadAt text = [&original, markSize](qint64 offset, char *buffer, qint64 capacity) {
        return original(offset + markSize, buffer, capacity);
    };
    return out(Utf8ByteOrderMark.data(), markSize) && writeMerged(head, text, out);
}

// A new page holds the head alone, which the preview already shows: no file to read back.
PageWriteResult writeNewPage(const QString &path, const QByteArray &text)
{
    PageWriteResult result = resultOf(SafeFileWriter(path).write(
                                          [&text](const ReadAt &, const WritePiece &out) {
                                              return out(text.constData(), text.size());
                                          },
                                          SafeFileWriter::IfMissing::Create),
                                      path, true);
    result.written.close();
    return result;
}

PageWriteResult mergeIntoPage(const QString &path, const QByteArray &head,
                              const std::optional<PageIdentity> &expected)
{
    bool wide = false;
    SafeFileWriter writer(path);
    if (expected)
        writer.expectPage(*expected);
    WriteOutcome outcome =
        writer.write([&head, &wide](const ReadAt &original, const WritePiece &out) {
            return mergeHead(head, original, out, wide);
        });
    // A wide page is refused, unless putting back its original failed: then the user must be
    // told where it is.
    if (wide && outcome.kind == WriteOutcome::Kind::BrokeOff)
        return PageWriteResult::of(Outcome::WidePage, path);
    return resultOf(std::move(outcome), path, false);
}

} // namespace

PageWriteResult createEmptyPage(const QString &path)
{
    errno = 0;
    PageWriteResult result = writeNewPage(path, QByteArray());
    result.errorNumber = errno;
    return result;
}

PageWriteResult applyHead(const PageDescription &page, const HeadDraft &draft,
                          const QString &preview)
{
    if (page.charset.wide)
        return PageWriteResult::of(Outcome::WidePage, page.path);
    return writeHeadInto(page.path, page.kind,
                         encodePreview(preview, page.charset.encoding, draft.kept), page.identity);
}

PageWriteResult writeHeadInto(const QString &path, PageKind kind, const QByteArray &headText,
                              const std::optional<PageIdentity> &expected)
{
    return kind == PageKind::New ? writeNewPage(path, headText)
                                 : mergeIntoPage(path, headText, expected);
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

/*
 * Writes a head into a page file. A new file gets the head as its whole content; an existing page
 * gets the head merged in front of its text through SafeFileWriter. Each kind of write outcome
 * ends either in a return or in a thrown error. applyHead picks the path by TargetKind.
 * mergeIntoPage refuses a wide page before writing, and writeHeadInto checks again on the bytes
 * the writer actually reads, keeping a UTF-8 byte order mark at the front.
 */
#include "head/ApplyHead.h"

#include "Errors.h"
#include "encoding/PageCharset.h"
#include "head/PageMerge.h"
#include "posix/PosixFile.h"
#include "safewrite/SafeFileWriter.h"

#include <QDir>
#include <cerrno>

namespace tovrell {

namespace {

// The callback ignores the page's old bytes and writes the whole text; IfMissing::Create lets the
// writer make the file.
void writeNewFile(const QString &path, const QByteArray &text)
{
    const WriteOutcome outcome = SafeFileWriter(path).write(
        [&text](const ReadAt &, const WritePiece &out) {
            return out(text.constData(), text.size());
        },
        SafeFileWriter::IfMissing::Create);
    switch (outcome.kind) {
    case WriteOutcome::Kind::Written:
        return;
    case WriteOutcome::Kind::CannotOpen:
    case WriteOutcome::Kind::Refused:
        throw Error(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
    // A write that broke off or left the original aside is reported only as a stream error here,
    // with no backup path.
    case WriteOutcome::Kind::BrokeOff:
    case WriteOutcome::Kind::KeptAside:
        throw Error(QStringLiteral("Stream write error"));
    case WriteOutcome::Kind::Busy:
        throw PageBusyError();
    case WriteOutcome::Kind::NoBackup:
        throw BackupError(outcome.backupPath, outcome.error);
    }
}

// The head goes in front of the page's text. A UTF-8 byte order mark is no part of the text:
// it stays at the very front. A page that has turned into UTF-16 or UTF-32 since it was
// checked gets nothing: the write fails and the page keeps its bytes.
bool writeHeadInto(const QByteArray &head, const ReadAt &original, const WritePiece &out)
{
    // At most four bytes are read; the view takes the count readUpTo returns, so a page shorter
    // than four bytes is checked on what it has.
    char startBytes[4];
    const QByteArrayView start(startBytes, readUpTo(original, 0, startBytes, sizeof startBytes));
    if (startsWide(start)) {
        // Returning false fails the write, and errno carries the reason.
        errno = EILSEQ;
        return false;
    }
    if (!start.startsWith(Utf8ByteOrderMark))
        return writeMerged(head, original, out);
    const qint64 markSize = Utf8ByteOrderMark.size();
    // A view of the page shifted past the three-byte mark, so writeMerged reads offset 0 as the
    // byte after it: a read at 0 reads the page at 3.
    const ReadAt text = [&original, markSize](qint64 offset, char *buffer, qint64 capacity) {
        return original(offset + markSize, buffer, capacity);
    };
    // The mark goes out first; if writing it fails, nothing is merged.
    return out(Utf8ByteOrderMark.data(), markSize) && writeMerged(head, text, out);
}

std::unique_ptr<QFile> mergeIntoPage(const QString &path, const QByteArray &head)
{
    // The page is checked here and again inside the write, since its bytes can change in between.
    if (isWidePage(path))
        throw WideEncodingError();
    WriteOutcome outcome =
        SafeFileWriter(path).write([&head](const ReadAt &original, const WritePiece &out) {
            return writeHeadInto(head, original, out);
        });
    switch (outcome.kind) {
    case WriteOutcome::Kind::Written:
        // A write that succeeded but gave no file back still counts as a failure.
        if (!outcome.written)
            throw TargetWriteError(); // written, but it cannot be read back
        return std::move(outcome.written);
    case WriteOutcome::Kind::CannotOpen:
        throw Error(QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(path)));
    case WriteOutcome::Kind::Refused:
    case WriteOutcome::Kind::BrokeOff:
        throw TargetWriteError();
    case WriteOutcome::Kind::KeptAside:
        throw OriginalKeptError(outcome.backupPath);
    case WriteOutcome::Kind::Busy:
        throw PageBusyError();
    case WriteOutcome::Kind::NoBackup:
        throw BackupError(outcome.backupPath, outcome.error);
    }
    // Reached only for an outcome kind that none of the cases above name.
    throw TargetWriteError();
}

} // namespace

void createEmptyFile(const QString &path)
{
    // An empty QByteArray is written, following links.
    posix::rewriteFile(path, QByteArray(), posix::Links::Follow);
}

std::unique_ptr<QFile> applyHead(const QString &path, TargetKind kind, const QByteArray &headText)
{
    if (kind == TargetKind::New) {
        writeNewFile(path, headText);
        // A new file gives the caller no file back.
        return nullptr;
    }
    return mergeIntoPage(path, headText);
}

} // namespace tovrell

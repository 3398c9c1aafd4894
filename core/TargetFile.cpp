/*
 * Writes a head into a page through SafeFileWriter and turns each write outcome into the error the
 * user sees. A new page gets the head as its whole content and yields nothing. An existing page is
 * rebuilt by writeMerged from its original bytes and yields the written file.
 */
#include "TargetFile.h"

#include "Errors.h"
#include "PosixFile.h"
#include "SafeFileWriter.h"
#include "StreamedMerge.h"

#include <QDir>

namespace tovrell {

namespace {

void writeNewFile(const QString &path, const QByteArray &text)
{
    const WriteOutcome outcome = SafeFileWriter(path).write(
        [&text](const ReadAt &, const WritePiece &out) {
            // The original bytes are ignored: the head alone becomes the content, and the file is
            // created if missing.
            return out(text.constData(), text.size());
        },
        SafeFileWriter::IfMissing::Create);
    switch (outcome.kind) {
    case WriteOutcome::Kind::Written:
        return;
    case WriteOutcome::Kind::CannotOpen:
    case WriteOutcome::Kind::Refused:
        throw Error(QStringLiteral("Cannot create file %1").arg(QDir::toNativeSeparators(path)));
    case WriteOutcome::Kind::BrokeOff:
    case WriteOutcome::Kind::KeptAside:
        throw Error(QStringLiteral("Stream write error"));
    }
}

std::unique_ptr<QFile> mergeIntoPage(const QString &path, const QByteArray &head)
{
    WriteOutcome outcome =
        SafeFileWriter(path).write([&head](const ReadAt &original, const WritePiece &out) {
            return writeMerged(head, original, out);
        });
    switch (outcome.kind) {
    case WriteOutcome::Kind::Written:
        // A write reported as done but with no open file to hand back is treated as a failed
        // write.
        if (!outcome.written)
            throw TargetWriteError(); // written, but it cannot be read back
        return std::move(outcome.written);
    case WriteOutcome::Kind::CannotOpen:
        throw Error(QStringLiteral("Cannot open file %1").arg(QDir::toNativeSeparators(path)));
    case WriteOutcome::Kind::Refused:
    case WriteOutcome::Kind::BrokeOff:
        throw TargetWriteError();
    case WriteOutcome::Kind::KeptAside:
        // Carries the backup path the writer reports, so the message can name it.
        throw OriginalKeptError(outcome.backupPath);
    }
    // Reached only for a kind that the switch does not name.
    throw TargetWriteError();
}

} // namespace

void createEmptyFile(const QString &path)
{
    // An empty array truncates an existing file to zero bytes; a symbolic link is followed.
    posix::rewriteFile(path, QByteArray(), posix::Links::Follow);
}

std::unique_ptr<QFile> applyHead(const QString &path, TargetKind kind, const QByteArray &headText)
{
    if (kind == TargetKind::New) {
        writeNewFile(path, headText);
        return nullptr;
    }
    return mergeIntoPage(path, headText);
}

} // namespace tovrell

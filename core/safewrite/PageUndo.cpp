// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/PageUndo.h"

#include "safewrite/BackupFile.h"
#include "safewrite/Checksum.h"
#include "safewrite/ResolvedTarget.h"
#include "safewrite/SafeFileWriter.h"

#include <QFile>
#include <QHash>
#include <cerrno>

namespace tovrell {

namespace {

using UndoKind = UndoOutcome::Kind;

// The copy's bytes, for the safe writer; the write breaks off when they are no longer what the
// ticket recorded, checked again as they go out.
NewContent copyOf(const HeldUndoCopy &held)
{
    return [&held](const ReadAt &, const WritePiece &out) {
        const UndoTicket &ticket = held.ticket();
        CheckedPieces copied(out);
        const ReadAt copy = readerAt(held.copy());
        if (!copyPieces(readerUpTo(copy, ticket.copySize), 0, copied.piece()))
            return false;
        if (copied.size() != ticket.copySize || copied.checksum() != ticket.copyChecksum) {
            errno = EIO;
            return false;
        }
        return true;
    };
}

// Whether the page already holds the copy's bytes: undone before, or put back by hand.
bool holdsTheCopy(const QString &page, const UndoTicket &ticket)
{
    const ResolvedTarget target = ResolvedTarget::resolve(page);
    return target.state == ResolvedTarget::State::Regular &&
           holdsRecordedBytes(target.reader.get(), ticket.copySize, ticket.copyChecksum);
}

UndoOutcome undoHeld(std::optional<HeldUndoCopy> held, UndoOutcome outcome, DiskWrites &disk)
{
    if (!held) {
        outcome.kind = errno == EWOULDBLOCK ? UndoKind::Busy : UndoKind::CopyGone;
        return outcome;
    }
    const UndoTicket &ticket = held->ticket();
    outcome.page = QFile::decodeName(ticket.pagePath);
    if (!held->isWhole()) {
        outcome.kind = QFile::exists(outcome.copy) ? UndoKind::CopyDamaged : UndoKind::CopyGone;
        return outcome;
    }
    SafeFileWriter writer(outcome.page, held->folderPath(), disk);
    writer.setPrecondition([&ticket](const struct stat &status, const ReadAt &page) {
        return ticket.isAsWritten(status, page);
    });
    writer.setModifiedTime(ticket.pageModifiedNs);
    // A page that is gone is no longer what the write left: Changed, and never made anew.
    WriteOutcome written = writer.write(copyOf(*held), SafeFileWriter::IfMissing::Create);
    if (written.kind == WriteOutcome::Kind::Written ||
        (written.kind == WriteOutcome::Kind::Changed && holdsTheCopy(outcome.page, ticket))) {
        held->discard();
        outcome.kind = UndoKind::Undone;
    } else if (written.kind == WriteOutcome::Kind::Changed) {
        outcome.kind = UndoKind::Changed;
    } else {
        outcome.kind = UndoKind::WriteFailed;
        outcome.write = std::move(written);
    }
    return outcome;
}

UndoOutcome outcomeFor(const QString &page, const QString &copy)
{
    UndoOutcome outcome;
    outcome.page = page;
    outcome.copy = copy;
    return outcome;
}

} // namespace

std::vector<UndoOutcome> undoWrites(UndoSession &session, DiskWrites &disk)
{
    std::vector<UndoOutcome> outcomes;
    QHash<QString, qsizetype> outcomeOfPage;
    const QList<UndoSession::Record> records = session.records();
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        const auto earlier = outcomeOfPage.constFind(record->page);
        // An older write of a page whose newer one stays cannot be undone either: the page is not
        // what it left.
        if (earlier != outcomeOfPage.cend() && outcomes[*earlier].kind != UndoKind::Undone)
            continue;
        const QByteArray &stem = record->ticket.stem;
        const QString copy = session.folder().pathOf(stem + BackupFile::CopyEnding);
        UndoOutcome outcome = undoHeld(HeldUndoCopy::hold(session, record->ticket),
                                       outcomeFor(record->page, copy), disk);
        if (outcome.kind == UndoKind::Undone || outcome.kind == UndoKind::CopyGone)
            session.forget(stem);
        if (earlier != outcomeOfPage.cend()) {
            outcomes[*earlier] = std::move(outcome);
        } else {
            outcomeOfPage.insert(record->page, qsizetype(outcomes.size()));
            outcomes.push_back(std::move(outcome));
        }
    }
    return outcomes;
}

UndoOutcome undoLeftCopy(const LeftUndoCopy &copy, DiskWrites &disk)
{
    return undoHeld(HeldUndoCopy::holdLeft(copy), outcomeFor(copy.page, copy.copy), disk);
}

} // namespace tovrell

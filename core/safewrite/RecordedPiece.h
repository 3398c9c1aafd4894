// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

#include <QByteArray>
#include <QList>
#include <optional>

namespace tovrell {

// Before a piece of the new content goes into a page written in place, a line in the backup's
// ticket records where it goes and a checksum (xxHash XXH3, hex) of each of its parts:
//
//   piece 524288 262144 9f86d081884c7d65 0c4f3a...
//
// A part is what of the piece lies within one 4096-byte page of the file and on one side of the
// page's old end. The system writes a file's bytes a memory page at a time, and a writer that is
// killed stops only between them, so each part is left whole: old or new. After a crash the page
// can thus be checked part by part against its backup and these lines (isLeftByWrite), whatever
// its size and modification time say. A piece longer than DefaultPieceSize takes several lines.
// The lines are not synced: one lost to a power cut only makes that check fail, which keeps the
// backup.
struct RecordedPiece
{
    static constexpr qint64 PageSize = 4096;

    qint64 offset = 0;
    qint64 length = 0;
    QList<quint64> parts; // the parts' checksums, in order

    qint64 end() const { return offset + length; }

    // The lines that record `length` bytes at `data` going in at `offset`, into a page that
    // held `oldSize` bytes.
    static QByteArray linesFor(qint64 offset, const char *data, qint64 length, qint64 oldSize);
    // The piece a line (without its line break) records; nothing when it is no such line.
    static std::optional<RecordedPiece> parse(const QByteArray &line, qint64 oldSize);
};

// Where the part that starts at `at` ends, in a piece that ends at `end` and goes into a page
// that held `oldSize` bytes: at the next edge of a page of the file, at the old end, or at `end`.
qint64 partEnd(qint64 at, qint64 end, qint64 oldSize);

// The pieces a ticket records, read one line at a time from the offset `from` on; for a page that
// held `oldSize` bytes before the write.
class PieceReader
{
public:
    PieceReader(const ReadAt &ticket, qint64 from, qint64 oldSize);

    // The next piece; nothing at the end, where a last line cut short is no piece (it was being
    // added when the writer stopped, so its piece never went in), or at a line that is no piece
    // line, or when the ticket cannot be read: failed() tells those apart.
    std::optional<RecordedPiece> next();
    bool failed() const { return m_failed; }

private:
    ReadAt m_ticket;
    qint64 m_offset;
    qint64 m_oldSize;
    QByteArray m_buffer;
    qsizetype m_position = 0;
    bool m_atEnd = false;
    bool m_failed = false;
};

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <functional>
#include <memory>

class QFile;

namespace tovrell {

class UniqueFd;

// Large files are read and written in pieces of this size, so the program never holds a
// whole page: a size that keeps the system's read-ahead and write-back busy.
inline constexpr qint64 DefaultPieceSize = 256 * 1024;

// Reads up to `capacity` bytes from `offset` on; returns how many (0 at the end) or -1 with
// errno set.
using ReadAt = std::function<qint64(qint64 offset, char *buffer, qint64 capacity)>;

// Writes all `size` bytes after those written before; false with errno set when it fails.
using WritePiece = std::function<bool(const char *data, qint64 size)>;

// A buffer for one piece, not zero-filled: a small page touches only the memory it uses.
class PieceBuffer
{
public:
    explicit PieceBuffer(qint64 size) : m_bytes(new char[size_t(size)]) {}
    char *get() const { return m_bytes.get(); }

private:
    std::unique_ptr<char[]> m_bytes;
};

// Reads the file behind `fd` by offset, retrying interrupted calls.
ReadAt readerAt(int fd);

// Reads `bytes` as a file is read, never more than asked. The bytes the view points at must
// outlive the reader.
ReadAt readerOf(QByteArrayView bytes);

// The text `read` gives, cut short at `end`: nothing from there on is read. `read` must outlive
// it.
ReadAt readerUpTo(const ReadAt &read, qint64 end);

// The text `read` gives from `start` on, read as a text of its own (a page's text after its byte
// order mark). `read` must outlive it.
ReadAt readerFrom(const ReadAt &read, qint64 start);

// Reads up to `size` bytes from `offset` on into `buffer`, fewer only at the end or where a
// read fails; returns how many.
qint64 readUpTo(const ReadAt &read, qint64 offset, char *buffer, qint64 size);

// Reads the text's first `size` bytes (all of it when it is shorter) into `into`, a piece at a
// time. False with errno set when a read fails.
bool readPrefix(const ReadAt &read, qint64 size, QByteArray &into);

// Copies everything `read` gives from `offset` on to `write`, a piece at a time.
bool copyPieces(const ReadAt &read, qint64 offset, const WritePiece &write,
                qint64 pieceSize = DefaultPieceSize);

// A read-only QFile on the descriptor, from the file's start; it closes the descriptor.
std::unique_ptr<QFile> fileOnDescriptor(UniqueFd fd);

} // namespace tovrell

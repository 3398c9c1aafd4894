// SPDX-License-Identifier: GPL-3.0-or-later
#include "posix/PieceIo.h"

#include "posix/UniqueFd.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace tovrell {

ReadAt readerAt(int fd)
{
    return [fd](qint64 offset, char *buffer, qint64 capacity) -> qint64 {
        for (;;) {
            // pread leaves the descriptor's file offset alone, so readers at different offsets can
            // share one descriptor.
            const ssize_t got = ::pread(fd, buffer, size_t(capacity), off_t(offset));
            // Only EINTR is retried. Any other failure returns -1 with errno set, and the end of
            // the file returns 0.
            if (got >= 0 || errno != EINTR)
                return got;
        }
    };
}

ReadAt readerOf(QByteArrayView bytes)
{
    return [bytes](qint64 offset, char *buffer, qint64 capacity) -> qint64 {
        // The count is clamped to what is left after offset. With 10 bytes, offset 8 and capacity
        // 4, it gives 2; an offset past the end gives 0.
        const qint64 size = qBound<qint64>(0, capacity, bytes.size() - offset);
        if (size > 0) // an empty view may point nowhere
            std::memcpy(buffer, bytes.data() + offset, size_t(size));
        return size;
    };
}

ReadAt readerUpTo(const ReadAt &read, qint64 end)
{
    return [&read, end](qint64 offset, char *buffer, qint64 capacity) -> qint64 {
        // The capacity is cut so no read crosses end. With end 100, offset 98 and capacity 10, at
        // most 2 bytes are read.
        return offset >= end ? 0 : read(offset, buffer, qMin(capacity, end - offset));
    };
}

ReadAt readerFrom(const ReadAt &read, qint64 start)
{
    return [&read, start](qint64 offset, char *buffer, qint64 capacity) {
        return read(start + offset, buffer, capacity);
    };
}

qint64 readUpTo(const ReadAt &read, qint64 offset, char *buffer, qint64 size)
{
    qint64 got = 0;
    // The loop stops at the end (0) or at a failure (-1) and keeps what it has gathered, so a
    // failure looks like a short read.
    for (qint64 n; got < size && (n = read(offset + got, buffer + got, size - got)) > 0;)
        got += n;
    return got;
}

bool readPrefix(const ReadAt &read, qint64 size, QByteArray &into)
{
    into.clear();
    const bool whole = copyPieces(read, 0, [&into, size](const char *data, qint64 length) {
        // At most size bytes are appended, and false is returned once the buffer is full. That
        // stops copyPieces with false, which is why a full buffer still counts as success below.
        into.append(data, qMin(length, size - into.size()));
        return into.size() < size;
    });
    return whole || into.size() == size;
}

bool copyPieces(const ReadAt &read, qint64 offset, const WritePiece &write, qint64 pieceSize)
{
    const PieceBuffer piece(pieceSize);
    for (;;) {
        const qint64 got = read(offset, piece.get(), pieceSize);
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!write(piece.get(), got))
            return false;
        offset += got;
    }
}

std::unique_ptr<QFile> fileOnDescriptor(UniqueFd fd)
{
    // The descriptor is rewound first so the QFile reads from the file's start; if the seek fails,
    // the result is null.
    if (::lseek(fd.get(), 0, SEEK_SET) != 0)
        return nullptr;
    auto file = std::make_unique<QFile>();
    if (!file->open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return nullptr;
    // The descriptor is released only after the open succeeds. On failure UniqueFd still closes
    // it; on success the QFile closes it through AutoCloseHandle.
    fd.release();
    return file;
}

} // namespace tovrell

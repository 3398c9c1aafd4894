// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

#include <QtGlobal>
#include <memory>
#include <optional>

struct XXH3_state_s;

namespace tovrell {

// A fast checksum (xxHash's XXH3, 64 bits) of bytes handed in pieces: it tells a backup or a
// page that was changed or cut short from the one that was recorded, at the speed of memory.
// It guards against accidents, not against someone forging the bytes.
class Checksum
{
public:
    Checksum();
    ~Checksum();
    Checksum(const Checksum &) = delete;
    Checksum &operator=(const Checksum &) = delete;

    void add(const char *data, qint64 size);
    quint64 value() const;

private:
    std::unique_ptr<XXH3_state_s, void (*)(XXH3_state_s *)> m_state;
};

// Passes pieces on to `out`, counting them and taking their checksum on the way.
class CheckedPieces
{
public:
    explicit CheckedPieces(WritePiece out) : m_out(std::move(out)) {}
    CheckedPieces(const CheckedPieces &) = delete;
    CheckedPieces &operator=(const CheckedPieces &) = delete;

    // Takes the pieces; it must not outlive this object.
    WritePiece piece();
    qint64 size() const { return m_size; }
    quint64 checksum() const { return m_checksum.value(); }

private:
    WritePiece m_out;
    qint64 m_size = 0;
    Checksum m_checksum;
};

// The checksum of the `size` bytes at `data`, taken at once.
quint64 checksumOf(const char *data, qint64 size);

// The checksum of the first `size` bytes `read` gives (all of them for -1, fewer where the text
// is shorter); nothing when a read fails.
std::optional<quint64> checksumOf(const ReadAt &read, qint64 size = -1);

// Whether the file open as `fd` holds `size` bytes whose checksum is `checksum`: a copy as it was
// recorded. False for a file that cannot be read.
bool holdsRecordedBytes(int fd, qint64 size, quint64 checksum);

} // namespace tovrell

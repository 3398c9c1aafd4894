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

// The checksum of the `size` bytes at `data`, taken at once.
quint64 checksumOf(const char *data, qint64 size);

// The checksum of the first `size` bytes `read` gives (all of them for -1, fewer where the text
// is shorter); nothing when a read fails.
std::optional<quint64> checksumOf(const ReadAt &read, qint64 size = -1);

} // namespace tovrell

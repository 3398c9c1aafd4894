// SPDX-License-Identifier: GPL-3.0-or-later
#include "safewrite/Checksum.h"

#include <xxhash.h>

namespace tovrell {

namespace {

// A plain function serves as the unique_ptr deleter, so the header needs only a declaration of the
// state type.
void freeState(XXH3_state_s *state)
{
    XXH3_freeState(state);
}

} // namespace

Checksum::Checksum() : m_state(XXH3_createState(), &freeState)
{
    // XXH3_createState returns null when allocation fails. The state must be reset before the
    // first update.
    if (!m_state)
        throw std::bad_alloc();
    XXH3_64bits_reset(m_state.get());
}

Checksum::~Checksum() = default;

void Checksum::add(const char *data, qint64 size)
{
    XXH3_64bits_update(m_state.get(), data, size_t(size));
}

quint64 Checksum::value() const
{
    return XXH3_64bits_digest(m_state.get());
}

quint64 checksumOf(const char *data, qint64 size)
{
    return XXH3_64bits(data, size_t(size));
}

std::optional<quint64> checksumOf(const ReadAt &read, qint64 size)
{
    Checksum checksum;
    // A negative size reads everything `read` gives. The callback never fails, so only a failing
    // read yields nothing.
    const ReadAt limited = size < 0 ? read : readerUpTo(read, size);
    if (!copyPieces(limited, 0, [&checksum](const char *data, qint64 length) {
            checksum.add(data, length);
            return true;
        }))
        return std::nullopt;
    return checksum.value();
}

} // namespace tovrell

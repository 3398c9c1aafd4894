// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// A fuzzer's input as a page: its first byte chooses how many bytes each read hands out (1 to
// 256), so that every tag, mark and line break is also met cut between two reads.
struct FuzzInput
{
    FuzzInput(const std::uint8_t *data, std::size_t size)
        : pieceSize(size > 0 ? data[0] + 1 : 1),
          page(size > 1 ? QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1))
                        : QByteArray())
    {
    }

    tovrell::ReadAt reader(qint64 piece) const
    {
        return [this, piece](qint64 offset, char *buffer, qint64 capacity) -> qint64 {
            const qint64 size = qBound<qint64>(0, qMin(capacity, piece), page.size() - offset);
            std::memcpy(buffer, page.constData() + offset, size_t(size));
            return size;
        };
    }

    qint64 pieceSize;
    QByteArray page;
};

// A finding: the fuzzer keeps the input that led here.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            std::abort();                                                                          \
    } while (false)

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MemoryReader.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

// A fuzzer's input as a page: its first byte chooses how many bytes each read hands out (1 to
// 256), so that every tag, mark and line break is also met cut between two reads
// (readerInPieces(page, pieceSize)); the page read whole (readerOf(page)) is what any piece
// size must agree with.
struct FuzzInput
{
    FuzzInput(const std::uint8_t *data, std::size_t size)
        : pieceSize(size > 0 ? data[0] + 1 : 1),
          page(size > 1 ? QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1))
                        : QByteArray())
    {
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

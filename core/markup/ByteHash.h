// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace tovrell {

// A 64-bit hash fed a byte at a time (FNV-1a), for names and values of any length that are
// told apart without being kept.
struct ByteHash
{
    quint64 value = 14695981039346656037ULL;

    void add(char byte) { value = (value ^ uchar(byte)) * 1099511628211ULL; }
};

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tovrell {

// What a check of whole blocks of bytes found.
struct Utf8BlocksResult
{
    // Where the blocks checked end: the bytes from here on (fewer than sixty-four and at most three
    // more) are left to a byte-at-a-time check, starting with no character open. Null when a block
    // broke the rules of UTF-8.
    const char *rest;
    bool sawNonAscii;
};

// Checks the bytes from `p`, where no character is open, sixty-four at a time with the vector
// instructions of the processor, when it has them; otherwise leaves every byte to the caller.
// Each byte is checked against the three before it by table lookups on its halves and theirs,
// the way fast UTF-8 validators do it, so a page of any script goes at the speed of memory.
Utf8BlocksResult checkUtf8Blocks(const char *p, const char *end);

} // namespace tovrell

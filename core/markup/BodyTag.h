// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

namespace tovrell {

// Where a page's first <body tag is, as a browser's tokeniser sees the page's markup: a "<body"
// (in any letter case, or a longer tag name that begins with it) that starts a tag, and not
// one inside a comment, a script, a style, the text of a title or a textarea, or an attribute
// value. The page is read a piece at a time, so it may be of any size.
struct BodyTagSearch
{
    enum class Outcome
    {
        Found,      // at `offset`
        NotFound,   // the page has none
        PastLimit,  // none within the first `limit` bytes
        ReadFailed, // errno set
    };
    Outcome outcome = Outcome::NotFound;
    qint64 offset = -1;
};

// `limit`: stop looking after that many bytes; -1: read the whole page if need be.
BodyTagSearch findBodyTag(const ReadAt &read, qint64 limit = -1,
                          qint64 pieceSize = DefaultPieceSize);

} // namespace tovrell

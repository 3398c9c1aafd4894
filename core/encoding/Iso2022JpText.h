// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

namespace tovrell {

// True when the text `read` gives is plainly ISO-2022-JP: it holds one of the escape sequences
// by which ISO-2022-JP leaves ASCII (ESC $ @, ESC $ B for JIS X 0208, ESC ( J for JIS Roman,
// ESC ( I for katakana) and no byte above 0x7F, which ISO-2022-JP never has. Browsers that
// detect an undeclared page's encoding take such a page as ISO-2022-JP; read as ASCII, its
// Japanese letters hold '"', '<' and '>' bytes that would end attribute values, tags and the
// head in the middle of a word. Reads on to the text's end, or to its first byte above 0x7F;
// false when a read fails.
bool isIso2022JpText(const ReadAt &read);

} // namespace tovrell

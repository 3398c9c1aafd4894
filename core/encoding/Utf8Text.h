// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

namespace tovrell {

// How many parts a text of `size` bytes (-1: not known) is best checked in, one thread a part:
// one for a text under 64 MiB, where starting threads would not pay, else as many as the
// processor runs threads at once, at most four.
int utf8CheckParts(qint64 size);

// A text that is UTF-8 but for a few stray bytes (a word pasted from a page in another
// encoding, a character cut in two by an editor) is still taken as UTF-8: at most this many
// malformed sequences in all, and for each of them at least this many well-formed characters of
// two bytes or more. Russian text in Windows-1251 or KOI8-R breaks UTF-8's rules in nearly every
// word and forms one of its characters only by chance (a letter before "ё", say), so it comes
// nowhere near: the first few words settle it.
inline constexpr qint64 MostMalformedInUtf8 = 16;
inline constexpr qint64 MultiByteForEachMalformed = 100;

// The rule above, for a text with `malformed` malformed sequences and `multiByteCharacters`
// well-formed characters of two bytes or more; a text without either is no UTF-8 text.
bool isMostlyUtf8(qint64 malformed, qint64 multiByteCharacters);

// True when the text `read` gives is UTF-8 by the rule above: well-formed with at least one
// byte above 0x7F, or with only a few malformed sequences among many well-formed characters.
// A text that is all UTF-8 is checked once, in whole blocks; one that is not is read again, a
// byte at a time past runs of ASCII, until it has more malformed sequences than UTF-8 may have.
//
// A text of known `size` is cut into `parts` of about equal length, each cut moved on to the
// first byte there that starts a character, and the parts are checked side by side: the text is
// well-formed exactly when every part is, and the counts of the parts add up to those of the
// whole. Reading and checking a long page on two cores at once
// is what keeps Done near the speed of a plain read. The last part reads on to the end, so a
// text that grew since its size was taken is read whole.
bool isUtf8Text(const ReadAt &read, qint64 size, int parts);

} // namespace tovrell

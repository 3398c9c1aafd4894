// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

namespace tovrell {

// How many parts a text of `size` bytes (-1: not known) is best checked in, one thread a part:
// one for a text under 64 MiB, where starting threads would not pay, else as many as the
// processor runs threads at once, at most four.
int utf8CheckParts(qint64 size);

// True when the text `read` gives is well-formed UTF-8 with at least one byte above 0x7F. A byte
// that is not UTF-8 settles it at once.
//
// A text of known `size` is cut into `parts` of about equal length, each cut moved on to the
// first byte there that starts a character, and the parts are checked side by side: the text is
// well-formed exactly when every part is. Reading and checking a long page on two cores at once
// is what keeps Done near the speed of a plain read. The last part reads on to the end, so a
// text that grew since its size was taken is read whole.
bool isUtf8Text(const ReadAt &read, qint64 size, int parts);

} // namespace tovrell

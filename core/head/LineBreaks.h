// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tovrell {

// How a page's line breaks are made CR LF, the breaks the wizard writes, a piece at a time.

// True when every CR of the text is followed by an LF and every LF follows a CR: the text is
// then already normalised and can be written as it is.
bool onlyCrLfBreaks(const char *begin, const char *end);

// Copies the text to `out` with every CR LF, lone CR and lone LF written as CR LF; returns the
// end of the copy, which takes at most twice the text's length.
char *copyNormalised(const char *begin, const char *end, char *out);

// The vector instructions LF text is converted with: the widest the processor has, unless a test
// asks for narrower ones.
enum class VectorWidth
{
    Widest,
    Sse2,
    None,
};

// Converts LF text in place, moving it towards the front of its buffer: from `p` on, each byte is
// copied to `out` (which lies before `p`) with a CR put in front of every LF. Stops at the text's
// end, at a CR (such text takes the general way), or when `out` has come within two bytes of `p`,
// and leaves `p` where it stopped; returns the end of the copy. Never writes as far as a byte it
// has not read.
char *convertLfInPlace(const char *&p, const char *end, char *out,
                       VectorWidth width = VectorWidth::Widest);

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "head/HeadComposer.h"
#include "page/PageDescription.h"

namespace tovrell {

// How the head is written for the page: as XML for an XHTML page (one that says it is, or whose
// name ends in ".xhtml" or ".xht"), as HTML for every other; its Content-Type line with the
// media type the page declares (text/html where it declares none), and the charset spelled as
// the page spells it, in its META or else its XML declaration, wherever that names the encoding
// the head is written in, so that the two never disagree.
HeadFormat headFormatOf(const PageDescription &page, const TextEncoding &encoding);

} // namespace tovrell

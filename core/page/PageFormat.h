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

// The encoding the wizard's text goes into the page in: the page's own, limited for an XHTML
// page to the characters an XML reader takes from the same bytes as a browser does, every other
// written as its reference. An XML reader reads a page without a byte order mark or an XML
// declaration as UTF-8, and one whose XML declaration names ISO-8859-1 (or latin1 ...) as
// Latin-1, where browsers read windows-1252: ASCII alone in a page of another encoding that has
// no XML declaration, or whose declaration names another encoding than the page is read in;
// Latin-1 alone for ISO-8859-1.
TextEncoding writingEncodingOf(const PageDescription &page);

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "markup/MarkupTokeniser.h"

namespace tovrell {

// Reads a template's content, from past its start tag to past its own `</template>` or to the
// page's end, as the standard's tree builder reads it in a document of the given mode (quirks
// or not): which start tags make the tokeniser read text, where CDATA sections are allowed,
// and which `</template>` closes it. The work done is bounded by a constant for each token and
// each element it opens, however deep the content nests: an end tag learns which element it
// closes, or that it closes none, from the nearest open element of its name and the nearest
// element that ends its search (see OpenElements), never by walking the stack. One of the
// standard's own steps stays as costly as the standard makes it: reopening the formatting
// elements a paragraph or cell closed opens all of them again, so a page that closes thousands
// of formatting elements again and again, as no page a person writes does, takes time that grows
// with the square of its size, as in any reader that follows the standard.
ElementTextEnd readTemplateContent(MarkupTokeniser &tokens, bool quirks);

} // namespace tovrell

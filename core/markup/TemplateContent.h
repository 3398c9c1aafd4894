// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "markup/MarkupTokeniser.h"

namespace tovrell {

struct TemplateEnd
{
    ElementTextEnd end;
    bool pastDepthCap = false; // nesting past the cap was counted, not followed
};

// Reads a template's content, from past its start tag to past its own `</template>` or to the
// page's end, as a browser builds it: the text of title, textarea, style, script and the like
// is read whole, svg and math are foreign content up to their end or a tag that breaks out of
// them, and `<body>`, `<html>` or `<frameset>` in a template mean nothing. Tables and selects are
// read as the body is, which gives the same tokens there.
TemplateEnd readTemplateContent(MarkupTokeniser &tokens);

} // namespace tovrell

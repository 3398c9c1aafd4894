// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "markup/MarkupTokeniser.h"

namespace tovrell {

// Reads a template's content, from past its start tag to past its own `</template>` or to the
// page's end, as the standard's tree builder reads it in a document of the given mode (quirks
// or not): which start tags make the tokeniser read text, where CDATA sections are allowed,
// and which `</template>` closes it. The work done is bounded by a constant for each token and
// each element it opens, however deep the content nests.
ElementTextEnd readTemplateContent(MarkupTokeniser &tokens, bool quirks);

} // namespace tovrell

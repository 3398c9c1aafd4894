// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/UnreadableEncodingCheck.h"

namespace tovrell {

std::optional<UnreadableEncoding> unreadableEncodingOf(const ReadAt &read)
{
    const std::optional<PageCharset> charset = charsetOfPageStart(read);
    // A start that shows no charset gives nothing, and so does a readable one.
    return charset ? charset->unreadable : std::nullopt;
}

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/PageCharset.h"
#include "posix/PieceIo.h"

#include <optional>

namespace tovrell {

// Why the wizard cannot read the encoding of the page `read` gives, or nothing: the refusals the
// page's description makes (detectCharset), made again from the page itself where no description
// is at hand, inside the write. The check for UTF-8, which refuses nothing, is left out, so an
// undeclared page is read to its end only while it is all ASCII.
std::optional<UnreadableEncoding> unreadableEncodingOf(const ReadAt &read);

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/PageCharset.h"
#include "posix/PieceIo.h"

#include <optional>

namespace tovrell {

// Why the wizard cannot read the encoding of the page `read` gives, as its first 1024 bytes show
// it (a byte order mark, UTF-16 text, a declaration there), or nothing: checked again inside the
// write, where the page may have changed since it was described. The rest of what the
// description decided (its head's declaration, its bytes) stands: Apply writes only over a page
// whose head is still the one read.
std::optional<UnreadableEncoding> unreadableEncodingOf(const ReadAt &read);

} // namespace tovrell

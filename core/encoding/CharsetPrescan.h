// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace tovrell {

// Browsers look for a page's declaration of its encoding in its first 1024 bytes.
inline constexpr qint64 PrescanSize = 1024;

// The encoding a page declares in its first 1024 bytes, found as browsers find it: the HTML
// standard's prescan of a byte stream for a META charset declaration. Comments, other tags and
// their attributes are stepped over as the standard says, so a declaration inside a comment or
// an attribute value counts for nothing; one in a script's text, or after the <body> tag, counts
// as the standard's prescan counts it. A META the 1024th byte cuts off declares nothing. The
// result is the Encoding Standard name of the label declared (encodingNameForLabel()), as it
// stands: declaredCharset() says what a page declaring it is read in. A label browsers do not
// know is no declaration. Nothing when the page declares no encoding or cannot be read.
std::optional<QByteArray> prescanForEncoding(const ReadAt &read);

// The encoding a META element's content attribute names ("text/html; charset=utf-8"), by the
// HTML standard's algorithm for extracting a character encoding from a meta element.
std::optional<QByteArray> encodingFromMetaContent(QByteArrayView content);

} // namespace tovrell

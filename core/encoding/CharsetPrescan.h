// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "posix/PieceIo.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace tovrell {

// The encoding a page declares, found as browsers find it: the HTML standard's prescan of a
// byte stream for a META charset declaration. Comments, other tags and their attributes are
// stepped over as the standard says, so a declaration inside a comment or an attribute value
// counts for nothing. The scan ends at the first <body start tag: nothing after it declares the
// page's encoding. The result is an Encoding Standard name (encodingNameForLabel()); a declared
// x-user-defined is windows-1252, as browsers take it, and a declared UTF-16 is named as such:
// TextEncoding::named() reads it as UTF-8, as browsers do. A label browsers do not know is no
// declaration. Nothing when the page declares no encoding or cannot be read.
std::optional<QByteArray> prescanForEncoding(const ReadAt &read);

// The encoding a META element's content attribute names ("text/html; charset=utf-8"), by the
// HTML standard's algorithm for extracting a character encoding from a meta element.
std::optional<QByteArray> encodingFromMetaContent(QByteArrayView content);

} // namespace tovrell

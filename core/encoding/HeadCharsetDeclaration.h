// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "markup/HeadLayout.h"

#include <QByteArray>
#include <optional>

namespace tovrell {

// The encoding the first META of the head that declares one names, as the HTML standard's tree
// builder takes it when it meets the META in the head: the charset attribute when it is a label
// browsers know, else an http-equiv of Content-Type (in any letter case) with a content that
// names an encoding (encodingFromMetaContent). Only an element a browser puts into the head
// counts: a META spelled inside a script, a style, a comment, an attribute value or a head
// noscript (raw text with scripts on) is no element. An Encoding Standard name, as it stands
// (declaredCharset() says what a page declaring it is read in); nothing when no META declares
// one.
std::optional<QByteArray> encodingDeclaredInHead(const HeadLayout &layout);

} // namespace tovrell

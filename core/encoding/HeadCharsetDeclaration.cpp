// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/HeadCharsetDeclaration.h"

#include "encoding/CharsetPrescan.h"
#include "encoding/EncodingLabels.h"

namespace tovrell {

namespace {

// The tokeniser keeps the first value of an attribute given twice, so each name comes once.
std::optional<QByteArray> encodingDeclaredBy(const HeadItem &meta)
{
    // Attribute order does not matter: a known charset wins over content wherever each stands.
    std::optional<QByteArray> byCharset, byContent;
    bool contentType = false;
    for (const MarkupAttribute &attribute : meta.attributes) {
        if (attribute.name == "charset")
            byCharset = encodingNameForLabel(attribute.value);
        else if (attribute.name == "content")
            byContent = encodingFromMetaContent(attribute.value);
        else if (attribute.name == "http-equiv")
            contentType =
                QByteArrayView(attribute.value).compare("content-type", Qt::CaseInsensitive) == 0;
    }
    // A charset that is no known label falls through. With charset="bogus",
    // http-equiv="Content-Type" and content="text/html; charset=koi8-r" the result is koi8-r.
    if (byCharset)
        return byCharset;
    return contentType ? byContent : std::nullopt;
}

} // namespace

// Items are searched in order. A META that declares nothing does not end the search; the first one
// that declares something decides.
std::optional<QByteArray> encodingDeclaredInHead(const HeadLayout &layout)
{
    for (const HeadItem &item : layout.items) {
        if (item.kind != HeadItem::Kind::Element || item.tagName != "meta")
            continue;
        if (std::optional<QByteArray> declared = encodingDeclaredBy(item))
            return declared;
    }
    return std::nullopt;
}

} // namespace tovrell

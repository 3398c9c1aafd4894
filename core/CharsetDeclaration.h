#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace tovrell {

// The charset one META tag declares, from the tag's whole text ("<meta ...>"): the value of
// its charset attribute, or the charset= part of a Content-Type META's CONTENT. Names and
// values are matched in any letter case, quoted or not. Nothing when the tag declares none.
std::optional<QByteArray> declaredCharset(QByteArrayView metaTag);

// True for the names of UTF-8: "utf-8" and "utf8" in any letter case.
bool isUtf8CharsetName(QByteArrayView name);

} // namespace tovrell

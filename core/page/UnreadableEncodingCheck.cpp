// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/UnreadableEncodingCheck.h"

#include "encoding/Iso2022JpText.h"
#include "page/ExistingHead.h"

namespace tovrell {

std::optional<UnreadableEncoding> unreadableEncodingOf(const ReadAt &read)
{
    // A page with a byte order mark is decided by its start, before its head would count.
    std::optional<PageCharset> charset = charsetOfPageStart(read);
    if (!charset) {
        if (const std::optional<QByteArray> declared = readExistingHead(read).declaredEncoding)
            charset = declaredCharset(*declared);
    }
    if (charset)
        return charset->unreadable;
    if (isIso2022JpText(read))
        return UnreadableEncoding::Iso2022Jp;
    return std::nullopt;
}

} // namespace tovrell

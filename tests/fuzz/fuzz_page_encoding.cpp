// SPDX-License-Identifier: GPL-3.0-or-later
// Deciding a page's encoding: never a crash, and the same outcome whatever the pieces the page
// is read in; the write's own check of the page's start refuses only pages the decision refuses,
// for the same reason; a check for UTF-8 in parts side by side agrees with one check of the
// whole.
#include "FuzzInput.h"
#include "encoding/PageCharset.h"
#include "encoding/Utf8Text.h"
#include "page/ExistingHead.h"
#include "page/UnreadableEncodingCheck.h"

namespace {

tovrell::PageCharset charsetOf(const tovrell::ReadAt &read)
{
    return tovrell::detectCharset(read, {tovrell::readExistingHead(read).declaredEncoding});
}

QByteArray outcomeOf(const tovrell::PageCharset &charset)
{
    if (charset.unreadable)
        return "refused " + QByteArray::number(int(*charset.unreadable));
    return charset.encoding.name() + (charset.byteOrderMark ? "+mark" : "");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInput input(data, size);
    const tovrell::ReadAt whole = tovrell::readerOf(input.page);
    const tovrell::PageCharset charset = charsetOf(whole);
    FUZZ_CHECK(outcomeOf(charsetOf(readerInPieces(input.page, input.pieceSize))) ==
               outcomeOf(charset));
    if (const auto refusedByTheWrite = tovrell::unreadableEncodingOf(whole))
        FUZZ_CHECK(refusedByTheWrite == charset.unreadable);
    const int parts = 2 + int(input.pieceSize % 3);
    FUZZ_CHECK(tovrell::isUtf8Text(readerInPieces(input.page, input.pieceSize), input.page.size(),
                                   parts) == tovrell::isUtf8Text(whole, -1, 1));
    return 0;
}

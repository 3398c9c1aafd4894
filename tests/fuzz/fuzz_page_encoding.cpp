// SPDX-License-Identifier: GPL-3.0-or-later
// Deciding a page's encoding: never a crash, and the same outcome whatever the pieces the page
// is read in; the write's own check refuses exactly the pages the decision refuses; a check for
// UTF-8 in parts side by side agrees with one check of the whole.
#include "FuzzInput.h"
#include "encoding/PageCharset.h"
#include "encoding/Utf8Text.h"
#include "page/ExistingHead.h"
#include "page/UnreadableEncodingCheck.h"

namespace {

QByteArray outcome(const FuzzInput &input, qint64 pieceSize)
{
    const tovrell::ReadAt read = readerInPieces(input.page, pieceSize);
    const tovrell::PageCharset charset =
        tovrell::detectCharset(read, {tovrell::readExistingHead(read).declaredEncoding});
    FUZZ_CHECK(tovrell::unreadableEncodingOf(read) == charset.unreadable);
    if (charset.unreadable)
        return "refused " + QByteArray::number(int(*charset.unreadable));
    return charset.encoding.name() + (charset.byteOrderMark ? "+mark" : "");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInput input(data, size);
    FUZZ_CHECK(outcome(input, input.pieceSize) == outcome(input, 1 << 20));
    const int parts = 2 + int(input.pieceSize % 3);
    FUZZ_CHECK(tovrell::isUtf8Text(readerInPieces(input.page, input.pieceSize), input.page.size(),
                                   parts) ==
               tovrell::isUtf8Text(tovrell::readerOf(input.page), -1, 1));
    return 0;
}

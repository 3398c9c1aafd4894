// SPDX-License-Identifier: GPL-3.0-or-later
// Deciding a page's encoding: never a crash, and the same outcome whatever the pieces the page
// is read in.
#include "FuzzInput.h"
#include "encoding/PageCharset.h"

namespace {

QByteArray outcome(const FuzzInput &input, qint64 pieceSize)
{
    const tovrell::PageCharset charset = tovrell::detectCharset(input.reader(pieceSize));
    if (charset.wide)
        return "wide";
    return charset.encoding.name() + (charset.byteOrderMark ? "+mark" : "");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInput input(data, size);
    FUZZ_CHECK(outcome(input, input.pieceSize) == outcome(input, 1 << 20));
    return 0;
}

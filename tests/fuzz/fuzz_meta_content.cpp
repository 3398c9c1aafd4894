// SPDX-License-Identifier: GPL-3.0-or-later
// The charset a META element's content names, and the prescan of the same bytes as a page: the
// same whatever the pieces it is read in, and nothing past the page's first 1024 bytes counts.
#include "FuzzInput.h"
#include "encoding/CharsetPrescan.h"
#include "encoding/EncodingLabels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto named = tovrell::encodingFromMetaContent(bytes))
        FUZZ_CHECK(tovrell::encodingNameForLabel(*named).has_value());
    const FuzzInput input(data, size);
    const auto declared = tovrell::prescanForEncoding(readerInPieces(input.page, input.pieceSize));
    FUZZ_CHECK(declared == tovrell::prescanForEncoding(tovrell::readerOf(input.page)));
    const QByteArray start = input.page.left(tovrell::PrescanSize);
    FUZZ_CHECK(declared == tovrell::prescanForEncoding(tovrell::readerOf(start)));
    return 0;
}

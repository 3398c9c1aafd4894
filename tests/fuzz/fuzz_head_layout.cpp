// SPDX-License-Identifier: GPL-3.0-or-later
// Reading where a page's head ends: its parts cover every byte in front of the cut once, in
// order, the cut alone is the same cut, and neither the pieces the page is read in nor where the
// limit of recorded parts falls changes anything but how many parts are recorded.
#include "FuzzInput.h"
#include "MemoryReader.h"
#include "markup/HeadLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInput input(data, size);
    const tovrell::HeadLayout layout =
        tovrell::readHeadLayout(readerInPieces(input.page, input.pieceSize));
    FUZZ_CHECK(layout.outcome != tovrell::HeadLayout::Outcome::ReadFailed);
    qint64 at = 0;
    for (const tovrell::HeadItem &item : layout.items) {
        FUZZ_CHECK(item.span.begin == at && item.span.end > item.span.begin);
        FUZZ_CHECK(item.content.begin <= item.content.end);
        FUZZ_CHECK(item.content.begin >= item.span.begin && item.content.end <= item.span.end);
        at = item.span.end;
    }
    if (layout.outcome == tovrell::HeadLayout::Outcome::Complete)
        FUZZ_CHECK(at == layout.cut);
    FUZZ_CHECK(layout.cut <= input.page.size());
    FUZZ_CHECK(tovrell::findHeadEnd(tovrell::readerOf(input.page)) == layout.cut);
    FUZZ_CHECK(tovrell::readHeadLayout(tovrell::readerOf(input.page)) == layout);

    // A limit inside the page: past it the tokeniser keeps no detail, which must not move the
    // cut, and the parts recorded are the first ones of the whole reading.
    const qint64 limit = qMin(input.page.size() * input.pieceSize / 257, tovrell::HeadLayoutLimit);
    const tovrell::HeadLayout limited =
        tovrell::readHeadLayout(tovrell::readerOf(input.page), limit);
    FUZZ_CHECK(limited.cut == layout.cut);
    FUZZ_CHECK(limited.items.size() <= layout.items.size());
    FUZZ_CHECK(limited.items == layout.items.first(limited.items.size()));
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Reading where a page's head ends: its parts cover every byte in front of the cut once, in
// order, the cut alone is the same cut, and the pieces the page is read in change nothing.
#include "FuzzInput.h"
#include "MemoryReader.h"
#include "markup/HeadLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInput input(data, size);
    const tovrell::HeadLayout layout = tovrell::readHeadLayout(readerInPieces(input.page, input.pieceSize));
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
    return 0;
}

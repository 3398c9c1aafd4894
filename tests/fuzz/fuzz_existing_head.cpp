// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a page's head with the HTML5 parser: never a crash, every kept part is the page's
// own bytes, and the outcome does not depend on the pieces the page is read in.
#include "FuzzInput.h"
#include "head/ExistingHead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInput input(data, size);
    const tovrell::ExistingHead head =
        tovrell::readExistingHead(readerInPieces(input.page, input.pieceSize));
    const tovrell::ExistingHead whole = tovrell::readExistingHead(tovrell::readerOf(input.page));
    FUZZ_CHECK(head.kept == whole.kept && head.doctype == whole.doctype &&
               head.htmlAttributes == whole.htmlAttributes &&
               head.answers.title == whole.answers.title);
    for (const QByteArray &part : head.kept)
        FUZZ_CHECK(!part.isEmpty() && input.page.contains(part));
    if (!head.doctype.isEmpty())
        FUZZ_CHECK(input.page.contains(head.doctype));
    return 0;
}

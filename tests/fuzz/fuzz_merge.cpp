// SPDX-License-Identifier: GPL-3.0-or-later
// The streamed merge against the plainest merge, for any page and any piece size.
#include "FuzzInput.h"
#include "MergeCases.h"
#include "head/PageMerge.h"
#include "page/ExistingHead.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const FuzzInput input(data, size);
    QByteArray merged;
    const tovrell::ReadAt read = readerInPieces(input.page, input.pieceSize);
    const bool written = tovrell::writeMerged(
        mergecases::Head, tovrell::readExistingHead(read).size, read,
        [&merged](const char *bytes, qint64 length) {
            merged.append(bytes, length);
            return true;
        },
        input.pieceSize);
    FUZZ_CHECK(written);
    FUZZ_CHECK(merged == mergecases::referenceMerge(mergecases::Head, input.page));
    return 0;
}

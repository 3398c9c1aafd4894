// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/Utf8Text.h"

#include "encoding/Utf8Validator.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace tovrell {

namespace {

const qint64 NoEnd = -1;

// One part of the text, from `begin` up to `end` (NoEnd: up to the text's end).
struct Utf8Part
{
    qint64 begin = 0;
    qint64 end = NoEnd;
    bool valid = false;
    bool sawNonAscii = false;
    std::exception_ptr error; // what the check threw, to be thrown again on the caller's thread
};

// Reads and checks the bytes of one part, giving up as soon as this or another part is found
// not to be UTF-8.
void checkBytes(const ReadAt &read, Utf8Part &part, const std::atomic<bool> &failed)
{
    Utf8Validator utf8;
    const bool whole =
        copyPieces(part.end == NoEnd ? read : readerUpTo(read, part.end), part.begin,
                   [&utf8, &failed](const char *data, qint64 size) {
                       utf8.feed(data, size);
                       return utf8.isValidSoFar() && !failed.load(std::memory_order_relaxed);
                   });
    part.valid = whole && utf8.isValidAtEnd();
    part.sawNonAscii = utf8.sawNonAscii();
}

// Checks one part on any thread: what the check throws is kept for the caller's thread, and a
// part that is not UTF-8 stops the others.
void checkPart(const ReadAt &read, Utf8Part &part, std::atomic<bool> &failed) noexcept
{
    try {
        checkBytes(read, part, failed);
    } catch (...) {
        part.error = std::current_exception();
    }
    if (!part.valid)
        failed = true;
}

// Moves a cut at `at` on to the first of the next four bytes that starts a character, so that no
// character is cut. False when none does: there is nothing there to read, or four continuation
// bytes in a row, which no UTF-8 has; the part before then runs on.
bool placeCut(const ReadAt &read, qint64 &at)
{
    char bytes[4];
    const qint64 got = readUpTo(read, at, bytes, sizeof bytes);
    for (qint64 i = 0; i < got; ++i) {
        if (!Utf8Validator::isContinuation(bytes[i])) {
            at += i;
            return true;
        }
    }
    return false;
}

} // namespace

int utf8CheckParts(qint64 size)
{
    const qint64 smallestToSplit = 64 << 20;
    if (size < smallestToSplit)
        return 1;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

bool isUtf8Text(const ReadAt &read, qint64 size, int partCount)
{
    if (size < 0)
        partCount = 1;
    std::vector<Utf8Part> parts(1);
    for (int index = 1; index < partCount; ++index) {
        qint64 at = std::max(size / partCount * index, parts.back().begin + 1);
        if (!placeCut(read, at))
            break;
        parts.back().end = at;
        parts.push_back({at});
    }

    std::atomic<bool> failed = false;
    std::vector<std::thread> helpers;
    std::size_t next = 1;
    try {
        for (; next < parts.size(); ++next)
            helpers.emplace_back(checkPart, std::cref(read), std::ref(parts[next]),
                                 std::ref(failed));
    } catch (const std::system_error &) {
        // No thread to be had: the parts left are checked here, one after another.
    }
    checkPart(read, parts.front(), failed);
    for (; next < parts.size(); ++next)
        checkPart(read, parts[next], failed);
    for (std::thread &helper : helpers)
        helper.join();

    for (const Utf8Part &part : parts) {
        if (part.error)
            std::rethrow_exception(part.error);
    }
    return std::all_of(parts.begin(), parts.end(),
                       [](const Utf8Part &part) { return part.valid; }) &&
           std::any_of(parts.begin(), parts.end(),
                       [](const Utf8Part &part) { return part.sawNonAscii; });
}

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/Utf8Text.h"

#include "encoding/Utf8Validator.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <numeric>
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
    bool read = false; // every byte was read and checked
    bool sawNonAscii = false;
    qint64 malformed = 0;
    qint64 multiByte = 0;
    std::exception_ptr error; // what the check threw, to be thrown again on the caller's thread
};

// What the parts checked side by side share: whether to give up, and the malformed sequences
// all of them found so far.
struct SharedTally
{
    std::atomic<bool> stop = false;
    std::atomic<qint64> malformed = 0;
};

using Utf8Mode = Utf8Validator::Mode;

// Reads and checks the bytes of one part. A strict check gives up as soon as this or another
// part is found not to be UTF-8; a forgiving one once the parts together found more malformed
// sequences than a page in UTF-8 may have.
void checkBytes(const ReadAt &read, Utf8Part &part, Utf8Mode mode, SharedTally &shared)
{
    Utf8Validator utf8(mode);
    qint64 counted = 0;
    part.read = copyPieces(
        part.end == NoEnd ? read : readerUpTo(read, part.end), part.begin,
        [&](const char *data, qint64 size) {
            utf8.feed(data, size);
            if (mode == Utf8Mode::Strict)
                return utf8.isValidSoFar() && !shared.stop.load(std::memory_order_relaxed);
            const qint64 malformed = utf8.malformed();
            const qint64 all = shared.malformed += malformed - counted;
            counted = malformed;
            return all <= MostMalformedInUtf8 && !shared.stop.load(std::memory_order_relaxed);
        });
    part.sawNonAscii = utf8.sawNonAscii();
    part.malformed = utf8.malformedAtEnd();
    part.multiByte = utf8.multiByteCharacters();
    if (mode == Utf8Mode::Strict && !(part.read && utf8.isValidAtEnd()))
        part.read = false;
}

// Checks one part on any thread: what the check throws is kept for the caller's thread, and a
// part that could not be read whole stops the others.
void checkPart(const ReadAt &read, Utf8Part &part, Utf8Mode mode, SharedTally &shared) noexcept
{
    try {
        checkBytes(read, part, mode, shared);
    } catch (...) {
        part.error = std::current_exception();
    }
    if (!part.read)
        shared.stop = true;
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

// Checks the text in parts side by side. A cut falls before a byte that is no continuation, which
// always starts a character afresh, so the parts count exactly what one check of the whole would.
std::vector<Utf8Part> checkInParts(const ReadAt &read, qint64 size, int partCount, Utf8Mode mode)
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

    SharedTally shared;
    std::vector<std::thread> helpers;
    std::size_t next = 1;
    try {
        for (; next < parts.size(); ++next)
            helpers.emplace_back(checkPart, std::cref(read), std::ref(parts[next]), mode,
                                 std::ref(shared));
    } catch (const std::system_error &) {
        // No thread to be had: the parts left are checked here, one after another.
    }
    checkPart(read, parts.front(), mode, shared);
    for (; next < parts.size(); ++next)
        checkPart(read, parts[next], mode, shared);
    for (std::thread &helper : helpers)
        helper.join();

    for (const Utf8Part &part : parts) {
        if (part.error)
            std::rethrow_exception(part.error);
    }
    return parts;
}

bool allRead(const std::vector<Utf8Part> &parts)
{
    return std::all_of(parts.begin(), parts.end(), [](const Utf8Part &part) { return part.read; });
}

template <typename Member> qint64 sumOf(const std::vector<Utf8Part> &parts, Member member)
{
    return std::accumulate(
        parts.begin(), parts.end(), qint64(0),
        [member](qint64 sum, const Utf8Part &part) { return sum + part.*member; });
}

} // namespace

int utf8CheckParts(qint64 size)
{
    const qint64 smallestToSplit = 64 << 20;
    if (size < smallestToSplit)
        return 1;
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

bool isMostlyUtf8(qint64 malformed, qint64 multiByteCharacters)
{
    return malformed <= MostMalformedInUtf8 &&
           multiByteCharacters >= std::max<qint64>(1, malformed * MultiByteForEachMalformed);
}

bool isUtf8Text(const ReadAt &read, qint64 size, int partCount)
{
    // Most pages are all UTF-8 or soon show they are not: the strict check, on whole blocks at
    // a time, settles those. Only a page it turns down is read again, forgiving.
    const std::vector<Utf8Part> strict = checkInParts(read, size, partCount, Utf8Mode::Strict);
    if (allRead(strict))
        return std::any_of(strict.begin(), strict.end(),
                           [](const Utf8Part &part) { return part.sawNonAscii; });
    const std::vector<Utf8Part> forgiving =
        checkInParts(read, size, partCount, Utf8Mode::Forgiving);
    return allRead(forgiving) && isMostlyUtf8(sumOf(forgiving, &Utf8Part::malformed),
                                              sumOf(forgiving, &Utf8Part::multiByte));
}

} // namespace tovrell

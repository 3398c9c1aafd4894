// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/Utf8Blocks.h"

#include "CpuFeatures.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TOVRELL_UTF8_AVX2 1
#include <immintrin.h>
#endif

namespace tovrell {

#ifdef TOVRELL_UTF8_AVX2

namespace {

// What can be wrong with a byte given the one before it. A pair is in error exactly when all
// three lookups (first byte's high half, its low half, second byte's high half) share a bit.
enum : char
{
    TooShort = 1 << 0,       // a lead byte, then no continuation byte
    TooLong = 1 << 1,        // ASCII, then a continuation byte
    Overlong3 = 1 << 2,      // E0 80..9F
    TooLarge = 1 << 3,       // F4 90..BF, F5..FF
    Surrogate = 1 << 4,      // ED A0..BF
    Overlong2 = 1 << 5,      // C0, C1
    TooLarge1000 = 1 << 6,   // F5..FF 80..8F
    Overlong4 = 1 << 6,      // F0 80..8F
    TwoConts = char(1 << 7), // a continuation byte after one: fine only as the third or fourth
    Carry = TooShort | TooLong | TwoConts,
};

__attribute__((target("avx2"))) inline __m256i table16(char b0, char b1, char b2, char b3, char b4,
                                                       char b5, char b6, char b7, char b8, char b9,
                                                       char b10, char b11, char b12, char b13,
                                                       char b14, char b15)
{
    return _mm256_setr_epi8(b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15,
                            b0, b1, b2, b3, b4, b5, b6, b7, b8, b9, b10, b11, b12, b13, b14, b15);
}

__attribute__((target("avx2"))) inline __m256i highHalves(__m256i bytes)
{
    return _mm256_and_si256(_mm256_srli_epi16(bytes, 4), _mm256_set1_epi8(0x0F));
}

// The bytes `input` shifted by `n`, the gap filled from the end of the block before.
template <int N>
__attribute__((target("avx2"))) inline __m256i previous(__m256i input, __m256i before)
{
    return _mm256_alignr_epi8(input, _mm256_permute2x128_si256(before, input, 0x21), 16 - N);
}

__attribute__((target("avx2"), always_inline)) inline __m256i blockErrors(__m256i input,
                                                                          __m256i before)
{
    const __m256i firstHigh =
        table16(TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, // 0_______
                TwoConts, TwoConts, TwoConts, TwoConts,                                 // 10______
                TooShort | Overlong2,                                                   // 1100____
                TooShort,                                                               // 1101____
                TooShort | Overlong3 | Surrogate,                                       // 1110____
                TooShort | TooLarge | TooLarge1000 | Overlong4);                        // 1111____
    const __m256i firstLow =
        table16(Carry | Overlong3 | Overlong2 | Overlong4, // ____0000
                Carry | Overlong2,                         // ____0001
                Carry, Carry,                              // ____001_
                Carry | TooLarge,                          // ____0100
                Carry | TooLarge | TooLarge1000,           // ____0101
                Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
                Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
                Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000,
                Carry | TooLarge | TooLarge1000,
                Carry | TooLarge | TooLarge1000 | Surrogate, // ____1101
                Carry | TooLarge | TooLarge1000, Carry | TooLarge | TooLarge1000);
    const __m256i secondHigh = table16(
        TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, // 0_______
        TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge1000 | Overlong4,          // 1000____
        TooLong | Overlong2 | TwoConts | Overlong3 | TooLarge,                          // 1001____
        TooLong | Overlong2 | TwoConts | Surrogate | TooLarge,                          // 101_____
        TooLong | Overlong2 | TwoConts | Surrogate | TooLarge, TooShort, TooShort, TooShort,
        TooShort); // 11______

    const __m256i one = previous<1>(input, before);
    const __m256i pairs = _mm256_and_si256(
        _mm256_and_si256(
            _mm256_shuffle_epi8(firstHigh, highHalves(one)),
            _mm256_shuffle_epi8(firstLow, _mm256_and_si256(one, _mm256_set1_epi8(0x0F)))),
        _mm256_shuffle_epi8(secondHigh, highHalves(input)));
    // Two continuation bytes in a row are right where the byte two back opens a three- or
    // four-byte character, or the byte three back a four-byte one.
    const __m256i third =
        _mm256_subs_epu8(previous<2>(input, before), _mm256_set1_epi8(0xE0 - 0x80));
    const __m256i fourth =
        _mm256_subs_epu8(previous<3>(input, before), _mm256_set1_epi8(char(0xF0 - 0x80)));
    const __m256i expected =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(char(0x80)));
    return _mm256_xor_si256(expected, pairs);
}

// Nonzero where the last bytes of a block open a character the block does not finish.
__attribute__((target("avx2"), always_inline)) inline __m256i openAtEnd(__m256i input)
{
    const __m256i limits = _mm256_setr_epi8(
        char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
        char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
        char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
        char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF), char(0xFF),
        char(0xFF), char(0xF0 - 1), char(0xE0 - 1), char(0xC0 - 1));
    return _mm256_subs_epu8(input, limits);
}

__attribute__((target("avx2"))) Utf8BlocksResult checkWithAvx2(const char *p, const char *end)
{
    const char *const start = p;
    __m256i before = _mm256_setzero_si256();
    __m256i errors = _mm256_setzero_si256();
    __m256i openBefore = _mm256_setzero_si256();
    __m256i highBits = _mm256_setzero_si256();
    // Sixty-four bytes a turn, so that runs of ASCII cost one test for both halves.
    for (; end - p >= 64; p += 64) {
        const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
        const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p + 32));
        if (_mm256_movemask_epi8(_mm256_or_si256(first, second)) == 0) {
            // Plain ASCII: right unless the block before left a character open.
            errors = _mm256_or_si256(errors, openBefore);
            openBefore = _mm256_setzero_si256();
        } else {
            highBits = _mm256_or_si256(highBits, _mm256_or_si256(first, second));
            errors = _mm256_or_si256(errors, blockErrors(first, before));
            errors = _mm256_or_si256(errors, blockErrors(second, first));
            openBefore = openAtEnd(second);
        }
        before = second;
    }
    if (!_mm256_testz_si256(errors, errors))
        return {nullptr, true};
    // A character the last block opened is checked again, whole, by the caller.
    if (p != start) {
        const auto byte = [p](int back) { return static_cast<unsigned char>(p[-back]); };
        if (byte(1) >= 0xC0)
            p -= 1;
        else if (byte(2) >= 0xE0)
            p -= 2;
        else if (byte(3) >= 0xF0)
            p -= 3;
    }
    return {p, _mm256_movemask_epi8(highBits) != 0};
}

} // namespace

Utf8BlocksResult checkUtf8Blocks(const char *p, const char *end)
{
    if (!hasAvx2())
        return {p, false};
    return checkWithAvx2(p, end);
}

#else

Utf8BlocksResult checkUtf8Blocks(const char *p, const char *)
{
    return {p, false};
}

#endif

} // namespace tovrell

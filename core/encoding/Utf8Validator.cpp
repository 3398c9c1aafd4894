// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/Utf8Validator.h"

#include "encoding/Utf8Blocks.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tovrell {

namespace {

using State = Utf8Validator::State;

// The kinds of byte the rules of UTF-8 tell apart.
enum ByteKind : std::uint8_t
{
    Ascii,  // 00..7F
    Cont80, // 80..8F
    Cont90, // 90..9F
    ContA0, // A0..BF
    Never,  // C0, C1 (overlong), F5..FF (beyond U+10FFFF)
    Lead2,  // C2..DF
    LeadE0, // E0
    Lead3,  // E1..EC, EE, EF
    LeadED, // ED
    LeadF0, // F0
    Lead4,  // F1..F3
    LeadF4, // F4
    KindCount,
};

constexpr std::array<std::uint8_t, 256> makeKinds()
{
    std::array<std::uint8_t, 256> kinds{};
    for (int byte = 0; byte < 256; ++byte) {
        ByteKind kind = Never;
        if (byte < 0x80)
            kind = Ascii;
        else if (byte < 0x90)
            kind = Cont80;
        else if (byte < 0xA0)
            kind = Cont90;
        else if (byte < 0xC0)
            kind = ContA0;
        else if (byte >= 0xC2 && byte <= 0xDF)
            kind = Lead2;
        else if (byte == 0xE0)
            kind = LeadE0;
        else if (byte == 0xED)
            kind = LeadED;
        else if (byte >= 0xE1 && byte <= 0xEF)
            kind = Lead3;
        else if (byte == 0xF0)
            kind = LeadF0;
        else if (byte >= 0xF1 && byte <= 0xF3)
            kind = Lead4;
        else if (byte == 0xF4)
            kind = LeadF4;
        kinds[byte] = kind;
    }
    return kinds;
}

using Transitions = std::array<std::array<State, KindCount>, Utf8Validator::StateCount>;

constexpr Transitions makeTransitions()
{
    Transitions next{};
    for (std::size_t state = 0; state < next.size(); ++state) {
        for (std::size_t kind = 0; kind < KindCount; ++kind)
            next[state][kind] = Utf8Validator::Rejected;
    }
    const auto continuation = [&next](State from, std::initializer_list<ByteKind> kinds, State to) {
        for (const ByteKind kind : kinds)
            next[from][kind] = to;
    };
    next[Utf8Validator::Accepted][Ascii] = Utf8Validator::Accepted;
    next[Utf8Validator::Accepted][Lead2] = Utf8Validator::OneMore;
    next[Utf8Validator::Accepted][LeadE0] = Utf8Validator::AfterE0;
    next[Utf8Validator::Accepted][Lead3] = Utf8Validator::TwoMore;
    next[Utf8Validator::Accepted][LeadED] = Utf8Validator::AfterED;
    next[Utf8Validator::Accepted][LeadF0] = Utf8Validator::AfterF0;
    next[Utf8Validator::Accepted][Lead4] = Utf8Validator::ThreeMore;
    next[Utf8Validator::Accepted][LeadF4] = Utf8Validator::AfterF4;
    continuation(Utf8Validator::OneMore, {Cont80, Cont90, ContA0}, Utf8Validator::Accepted);
    continuation(Utf8Validator::TwoMore, {Cont80, Cont90, ContA0}, Utf8Validator::OneMore);
    continuation(Utf8Validator::ThreeMore, {Cont80, Cont90, ContA0}, Utf8Validator::TwoMore);
    continuation(Utf8Validator::AfterE0, {ContA0}, Utf8Validator::OneMore);
    continuation(Utf8Validator::AfterED, {Cont80, Cont90}, Utf8Validator::OneMore);
    continuation(Utf8Validator::AfterF0, {Cont90, ContA0}, Utf8Validator::TwoMore);
    continuation(Utf8Validator::AfterF4, {Cont80}, Utf8Validator::TwoMore);
    return next;
}

constexpr std::array<std::uint8_t, 256> Kinds = makeKinds();
constexpr Transitions Next = makeTransitions();

// Runs of plain ASCII are skipped eight bytes at a time.
const char *skipAscii(const char *p, const char *end)
{
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word & 0x8080808080808080ull)
            break;
        p += 8;
    }
    while (p < end && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return p;
}

// The bytes C0..FF, eight at a time: in well-formed UTF-8 those are the lead bytes, one for each
// character of two bytes or more.
qint64 countLeadBytes(const char *p, const char *end)
{
    qint64 count = 0;
    for (; end - p >= 8; p += 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        count += __builtin_popcountll(word & (word << 1) & 0x8080808080808080ull);
    }
    for (; p < end; ++p)
        count += static_cast<unsigned char>(*p) >= 0xC0;
    return count;
}

} // namespace

const char *Utf8Validator::stepForgiving(State &state, const char *p, const char *end)
{
    while (p < end) {
        if (state == Accepted) {
            p = skipAscii(p, end);
            if (p == end)
                break;
            m_sawNonAscii = true;
        }
        const State next = Next[state][Kinds[static_cast<unsigned char>(*p)]];
        if (next == Rejected) {
            ++m_malformed;
            // A byte that breaks a character off may start the next one: it is read again.
            if (state == Accepted)
                ++p;
            state = Accepted;
            continue;
        }
        ++p;
        // From Accepted only a lead byte gets here, so Accepted again ends a character of two
        // bytes or more.
        if (next == Accepted)
            ++m_multiByte;
        state = next;
    }
    return p;
}

// A chunk at a time: whole blocks go by the vector check, where every lead byte (C2..F4) starts
// a well-formed character; a chunk it turns down, and the few bytes after the blocks, go a byte
// at a time. So a stray byte costs one chunk's slow steps, not the rest of the page's.
void Utf8Validator::feedForgiving(const char *p, const char *end)
{
    const qsizetype chunk = 4096;
    State state = m_state;
    while (p < end) {
        const char *limit = p + std::min(chunk, qsizetype(end - p));
        if (state == Accepted) {
            const Utf8BlocksResult blocks = checkUtf8Blocks(p, limit);
            if (blocks.rest && blocks.sawNonAscii) {
                m_sawNonAscii = true;
                m_multiByte += countLeadBytes(p, blocks.rest);
            }
            if (blocks.rest)
                p = blocks.rest;
        }
        p = stepForgiving(state, p, limit);
    }
    m_state = state;
}

void Utf8Validator::feed(const char *data, qsizetype size)
{
    const char *p = data;
    const char *const end = data + size;
    if (m_mode == Mode::Forgiving) {
        feedForgiving(p, end);
        return;
    }
    State state = m_state;
    // A character the piece before left open is finished first.
    while (state > Rejected && p < end)
        state = Next[state][Kinds[static_cast<unsigned char>(*p++)]];
    if (state == Accepted) {
        const Utf8BlocksResult blocks = checkUtf8Blocks(p, end);
        if (!blocks.rest) {
            m_state = Rejected;
            return;
        }
        m_sawNonAscii = m_sawNonAscii || blocks.sawNonAscii;
        p = blocks.rest;
    }
    while (state != Rejected && p < end) {
        if (state == Accepted) {
            p = skipAscii(p, end);
            if (p == end)
                break;
            m_sawNonAscii = true;
        }
        // Through the rest of a character, one table step a byte.
        do
            state = Next[state][Kinds[static_cast<unsigned char>(*p++)]];
        while (state > Rejected && p < end);
    }
    m_state = state;
}

qsizetype Utf8Validator::sequenceLengthAt(QByteArrayView bytes, qsizetype position)
{
    // One table step a byte: this runs for every character decoded.
    State state = Accepted;
    for (qsizetype end = position; end < bytes.size();) {
        state = Next[state][Kinds[static_cast<unsigned char>(bytes[end++])]];
        if (state == Rejected)
            return 0;
        if (state == Accepted)
            return end - position;
    }
    return 0;
}

} // namespace tovrell

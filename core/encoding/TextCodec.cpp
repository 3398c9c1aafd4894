// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/TextCodec.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace tovrell {

qsizetype TextCodec::characterStartFrom(QByteArrayView, qsizetype position) const
{
    // By default every byte starts a character, which holds for encodings with no multi-byte
    // sequences.
    return position;
}

namespace {

// The byte and the text index of the last character start that lies within both limits.
std::pair<qsizetype, qsizetype> lastStartWithin(const TextCodec &codec, QByteArrayView bytes,
                                                qsizetype byteLimit, qsizetype textLimit)
{
    qsizetype bytePosition = 0, textPosition = 0;
    // The walk stops before the first character that would cross either limit, so the result is
    // that character's start. In UTF-8 "aé" (61 C3 A9) with byteLimit 2: 'a' gives (1,1), then 1+2
    // > 2 stops, giving (1,1).
    codec.walkCharacters(bytes, [&](qsizetype byteLength, qsizetype textLength) {
        if (bytePosition + byteLength > byteLimit || textPosition + textLength > textLimit)
            return false;
        bytePosition += byteLength;
        textPosition += textLength;
        return true;
    });
    return {bytePosition, textPosition};
}

} // namespace

qsizetype TextCodec::textIndexOf(QByteArrayView bytes, qsizetype byteIndex) const
{
    // Only the byte limit binds; a byte index past the end gives the whole text's length.
    return lastStartWithin(*this, bytes, byteIndex, std::numeric_limits<qsizetype>::max()).second;
}

qsizetype TextCodec::byteIndexOf(QByteArrayView bytes, qsizetype textIndex) const
{
    // Only the text limit binds, so a text index inside a surrogate pair gives the byte where the
    // pair's character starts.
    return lastStartWithin(*this, bytes, std::numeric_limits<qsizetype>::max(), textIndex).first;
}

void appendCharacterReference(QByteArray &out, char32_t codePoint)
{
    // "&#", at most ten digits of a 32-bit number and ';' take 13 bytes. to_chars stops one short
    // of the end, so ';' always fits. U+2713 gives "&#10003;".
    char reference[16] = "&#";
    char *const end =
        std::to_chars(reference + 2, reference + sizeof reference - 1, std::uint32_t(codePoint))
            .ptr;
    *end = ';';
    out.append(reference, end + 1 - reference);
}

QByteArray encodeWithReferences(QStringView text,
                                const std::function<QByteArray(char32_t)> &encodeOne)
{
    QByteArray out;
    // At least one byte per UTF-16 unit is written, so this is the least the output needs.
    out.reserve(text.size());
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length;) {
        const QChar ch = text[i];
        if (ch.unicode() < 0x80) {
            out.append(char(ch.unicode()));
            ++i;
            continue;
        }
        char32_t codePoint = ch.unicode();
        // A high surrogate followed by a low one is one code point and uses both units, e.g. D83D
        // DE00 as U+1F600.
        if (ch.isHighSurrogate() && i + 1 < length && text[i + 1].isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(ch, text[i + 1]);
            i += 2;
        } else {
            // Half a surrogate pair is no character at all; the replacement character stands
            // in for it, as a browser would show it.
            if (ch.isSurrogate())
                codePoint = QChar::ReplacementCharacter;
            ++i;
        }
        const QByteArray encoded = encodeOne(codePoint);
        // No bytes means the encoding lacks the character.
        if (encoded.isEmpty())
            appendCharacterReference(out, codePoint);
        else
            out += encoded;
    }
    return out;
}

} // namespace tovrell

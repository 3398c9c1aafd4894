/*
 * Turns the bytes of a page into text, in Windows-1251 or UTF-8, and maps positions between byte
 * offsets and UTF-16 text offsets. For Windows-1251 one byte is one character, so every position
 * maps to itself. For UTF-8, forEachCharacter walks the bytes with validSequenceLength and counts
 * each byte that starts no valid character as one byte and one text unit. decode, textIndexOf and
 * byteIndexOf all use that walk, so their positions agree with each other.
 */
#include "PageDecoding.h"

#include "Cp1251Text.h"
#include "Utf8Validator.h"

namespace {

bool isContinuation(char byte)
{
    return (uchar(byte) & 0xC0) == 0x80;
}

// The length of the valid UTF-8 character at `position`, or 0 when the byte there starts none
// (a stray continuation byte, an overlong form, a surrogate, beyond U+10FFFF, or cut short).
qsizetype validSequenceLength(QByteArrayView bytes, qsizetype position)
{
    // The lead byte's form gives the sequence length and the range its second byte must fall in.
    // That narrower range rejects overlong forms, surrogates and values past U+10FFFF.
    const tovrell::Utf8Lead form = tovrell::utf8LeadOf(uchar(bytes[position]));
    const qsizetype length = form.length;
    if (length <= 1)
        return length;
    // A character cut off by the end of the piece is invalid, so its lead byte and each byte after
    // it become separate replacement characters.
    if (position + length > bytes.size())
        return 0;
    const uchar second = uchar(bytes[position + 1]);
    if (second < form.low || second > form.high)
        return 0;
    // Only the second byte has a narrower range; later bytes need only be continuation bytes.
    for (qsizetype i = 2; i < length; ++i) {
        if (!isContinuation(bytes[position + i]))
            return 0;
    }
    return length;
}

// Calls `step(byteLength, textLength)` for each character of `bytes` in turn, as decode()
// turns it into text, until `step` returns false.
template <typename Step> void forEachCharacter(QByteArrayView bytes, Step step)
{
    qsizetype position = 0;
    while (position < bytes.size()) {
        const qsizetype length = validSequenceLength(bytes, position);
        const qsizetype byteLength = length == 0 ? 1 : length;
        const qsizetype textLength = length == 4 ? 2 : 1; // beyond U+FFFF: a surrogate pair
        if (!step(byteLength, textLength))
            return;
        position += byteLength;
    }
}

QString decodeUtf8(QByteArrayView bytes)
{
    QString text;
    text.reserve(bytes.size());
    qsizetype runStart = 0, position = 0;
    const auto flushRun = [&] {
        text += QString::fromUtf8(bytes.sliced(runStart, position - runStart));
    };
    forEachCharacter(bytes, [&](qsizetype byteLength, qsizetype) {
        // Valid runs are decoded in one fromUtf8 call each. Each invalid byte ends the run and
        // adds exactly one U+FFFD, so the text keeps the count forEachCharacter gives. For
        // example, 41 C3 at the end of a piece becomes "A" followed by U+FFFD.
        if (byteLength == 1 && uchar(bytes[position]) >= 0x80) {
            flushRun();
            text += QChar(QChar::ReplacementCharacter);
            runStart = position + 1;
        }
        position += byteLength;
        return true;
    });
    flushRun();
    return text;
}

} // namespace

namespace PageDecoding {

QString decode(PageEncoding encoding, QByteArrayView bytes)
{
    if (encoding == PageEncoding::Windows1251)
        return tovrell::fromCp1251(bytes.toByteArray());
    return decodeUtf8(bytes);
}

qsizetype characterStartFrom(PageEncoding encoding, QByteArrayView bytes, qsizetype position)
{
    if (encoding == PageEncoding::Windows1251)
        return position;
    for (int skipped = 0; skipped < 3 && position < bytes.size() && isContinuation(bytes[position]);
         ++skipped)
        ++position;
    return position;
}

qsizetype textIndexOf(PageEncoding encoding, QByteArrayView bytes, qsizetype byteIndex)
{
    if (encoding == PageEncoding::Windows1251)
        return byteIndex;
    qsizetype bytePosition = 0, textPosition = 0;
    forEachCharacter(bytes, [&](qsizetype byteLength, qsizetype textLength) {
        // The walk stops before the character that holds byteIndex, so an index inside a character
        // maps to its start. For example, with C3 A9 78 and byteIndex 1, 0+2 > 1 stops the walk at
        // 0.
        if (bytePosition + byteLength > byteIndex)
            return false;
        bytePosition += byteLength;
        textPosition += textLength;
        return true;
    });
    return textPosition;
}

qsizetype byteIndexOf(PageEncoding encoding, QByteArrayView bytes, qsizetype textIndex)
{
    if (encoding == PageEncoding::Windows1251)
        return textIndex;
    qsizetype bytePosition = 0, textPosition = 0;
    forEachCharacter(bytes, [&](qsizetype byteLength, qsizetype textLength) {
        // A textIndex on the second half of a surrogate pair maps to the first byte of that
        // four-byte character.
        if (textPosition + textLength > textIndex)
            return false;
        bytePosition += byteLength;
        textPosition += textLength;
        return true;
    });
    return bytePosition;
}

} // namespace PageDecoding

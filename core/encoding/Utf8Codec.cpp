// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/Utf8Codec.h"

#include "encoding/Utf8Validator.h"

namespace tovrell {

QByteArray Utf8Codec::encode(QStringView text) const
{
    return text.toUtf8();
}

QString Utf8Codec::decode(QByteArrayView bytes) const
{
    QString text;
    // No byte yields more than one UTF-16 unit, except four-byte sequences, which yield two, so
    // the byte count is enough.
    text.reserve(bytes.size());
    qsizetype runStart = 0, position = 0;
    const auto flushRun = [&] {
        // Valid sequences are decoded a run at a time in one call rather than character by
        // character.
        text += QString::fromUtf8(bytes.sliced(runStart, position - runStart));
    };
    walkCharacters(bytes, [&](qsizetype byteLength, qsizetype) {
        // A one-byte step at a byte of 0x80 or above is a byte that starts no valid sequence. It
        // becomes exactly one U+FFFD, so the text matches the counts walkCharacters gives.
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

void Utf8Codec::walkCharacters(QByteArrayView bytes, const CharacterStep &step) const
{
    qsizetype position = 0;
    while (position < bytes.size()) {
        const qsizetype length = Utf8Validator::sequenceLengthAt(bytes, position);
        // Length 0 means no valid sequence starts here; that byte alone is taken as a character so
        // the walk always moves on.
        const qsizetype byteLength = length == 0 ? 1 : length;
        const qsizetype textLength = length == 4 ? 2 : 1; // beyond U+FFFF: a surrogate pair
        if (!step(byteLength, textLength))
            return;
        position += byteLength;
    }
}

qsizetype Utf8Codec::characterStartFrom(QByteArrayView bytes, qsizetype position) const
{
    // Stops at a byte that starts a character, at the end, or after three continuation bytes.
    for (int skipped = 0;
         skipped < 3 && position < bytes.size() && Utf8Validator::isContinuation(bytes[position]);
         ++skipped)
        ++position;
    return position;
}

} // namespace tovrell

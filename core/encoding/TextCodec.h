// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <functional>

namespace tovrell {

// How one encoding turns text into a page's bytes and back. Bytes given to decode() and to the
// character walks start and end at characters; a page is read a piece at a time.
class TextCodec
{
public:
    virtual ~TextCodec() = default;

    // The text as bytes; a character the encoding lacks becomes a numeric character
    // reference ("&#10003;"), so nothing is lost and the page still shows it.
    virtual QByteArray encode(QStringView text) const = 0;
    virtual QString decode(QByteArrayView bytes) const = 0;

    // Calls `step(byteLength, textLength)` for each character of `bytes` in turn, as decode()
    // turns it into text, until `step` returns false.
    using CharacterStep = std::function<bool(qsizetype byteLength, qsizetype textLength)>;
    virtual void walkCharacters(QByteArrayView bytes, const CharacterStep &step) const = 0;

    // The first character start at or after `position`.
    virtual qsizetype characterStartFrom(QByteArrayView bytes, qsizetype position) const;
    // Where the character holding byte `byteIndex` starts in decode(bytes), in UTF-16 units.
    virtual qsizetype textIndexOf(QByteArrayView bytes, qsizetype byteIndex) const;
    // The byte at which the character at text index `textIndex` of decode(bytes) starts.
    virtual qsizetype byteIndexOf(QByteArrayView bytes, qsizetype textIndex) const;
};

// Appends "&#N;" for the code point.
void appendCharacterReference(QByteArray &out, char32_t codePoint);

// Encodes `text` a character at a time: ASCII as it is, every other character through
// `encodeOne` (which gives no bytes for a character the encoding lacks) or, failing that, as a
// numeric character reference. Half a surrogate pair is written as U+FFFD's reference.
QByteArray encodeWithReferences(QStringView text,
                                const std::function<QByteArray(char32_t)> &encodeOne);

} // namespace tovrell

#pragma once

#include "PageEncoding.h"

#include <QByteArrayView>
#include <QString>

using tovrell::PageEncoding;

// How the bytes of a page become text, and where its characters start. A page is read a
// piece at a time, so every function here works on a piece that starts at a character.
namespace PageDecoding {

// The text of `bytes`, which start and end at characters. A byte that starts no valid UTF-8
// character becomes one U+FFFD.
QString decode(PageEncoding encoding, QByteArrayView bytes);

// The first character start at or after `position`: a UTF-8 continuation byte belongs to the
// character before it (at most three are skipped, since no character has more).
qsizetype characterStartFrom(PageEncoding encoding, QByteArrayView bytes, qsizetype position);

// Where the character holding byte `byteIndex` starts in decode(bytes), in UTF-16 units.
qsizetype textIndexOf(PageEncoding encoding, QByteArrayView bytes, qsizetype byteIndex);

// The byte at which the character at text index `textIndex` of decode(bytes) starts.
qsizetype byteIndexOf(PageEncoding encoding, QByteArrayView bytes, qsizetype textIndex);

} // namespace PageDecoding

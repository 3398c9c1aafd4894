// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/SingleByteCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tovrell {

std::unique_ptr<SingleByteCodec> SingleByteCodec::create(const QByteArray &name)
{
    // A stateless decoder reads each byte alone below, so no byte's reading depends on the bytes
    // before it; a name Qt does not know gives no codec at all.
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return nullptr;
    std::unique_ptr<SingleByteCodec> codec(new SingleByteCodec);
    for (int byte = 0; byte < 256; ++byte) {
        const char one = char(byte);
        const QString character = decoder.decode(QByteArrayView(&one, 1));
        // A byte that reads as nothing, or as more than one UTF-16 unit, becomes U+FFFD, so every
        // byte yields exactly one text unit and byte indices equal text indices.
        codec->m_characterOf[byte] =
            character.size() == 1 ? character[0].unicode() : char16_t(QChar::ReplacementCharacter);
    }
    // Only a character that the converter writes alone, without error, as the byte it was read
    // from is written as a byte; the converter writes a substitute for the others.
    for (int byte = 0x80; byte < 256; ++byte) {
        const char16_t character = codec->m_characterOf[byte];
        // When two bytes read as the same character, the lower byte is kept; bytes read as U+FFFD
        // are never written back.
        if (character == QChar::ReplacementCharacter || codec->m_byteOf.contains(character))
            continue;
        // A fresh encoder for each character, so hasError() speaks of this character alone and not
        // of one tried before it.
        QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
        const QByteArray written = encoder.encode(QStringView(&character, 1));
        if (!encoder.hasError() && written == QByteArray(1, char(byte)))
            codec->m_byteOf.insert(character, char(byte));
    }
    return codec;
}

QByteArray SingleByteCodec::encode(QStringView text) const
{
    return encodeWithReferences(text, [this](char32_t codePoint) {
        // The table holds only UTF-16 units, so a code point above U+FFFF gets no bytes and is
        // written as a reference, e.g. U+1F600 as "&#128512;".
        const auto found =
            codePoint <= 0xFFFF ? m_byteOf.constFind(char16_t(codePoint)) : m_byteOf.constEnd();
        return found == m_byteOf.constEnd() ? QByteArray() : QByteArray(1, *found);
    });
}

QString SingleByteCodec::decode(QByteArrayView bytes) const
{
    // Exactly one QChar per byte, filled in place from the table.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes)
        *out++ = QChar(m_characterOf[uchar(byte)]);
    return text;
}

void SingleByteCodec::walkCharacters(QByteArrayView bytes, const CharacterStep &step) const
{
    // Each byte is one character of one byte and one text unit; the loop ends early once `step`
    // returns false.
    for (qsizetype i = 0; i < bytes.size() && step(1, 1); ++i) {
    }
}

qsizetype SingleByteCodec::textIndexOf(QByteArrayView, qsizetype byteIndex) const
{
    // With one text unit per byte, the two indices are the same number.
    return byteIndex;
}

qsizetype SingleByteCodec::byteIndexOf(QByteArrayView, qsizetype textIndex) const
{
    return textIndex;
}

} // namespace tovrell

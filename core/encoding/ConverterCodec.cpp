// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/ConverterCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace tovrell {

namespace {

// Each byte becomes one character: ASCII as itself, any other byte as U+FFFD. The text is
// therefore as long as the bytes.
QString asciiOnly(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes)
        *out++ = uchar(byte) < 0x80 ? QChar(byte) : QChar(QChar::ReplacementCharacter);
    return text;
}

} // namespace

// Both directions must exist; a name Qt can decode but not encode counts as unknown.
ConverterCodec::ConverterCodec(const QByteArray &name)
    : m_name(name), m_known(QStringDecoder(name.constData()).isValid() &&
                            QStringEncoder(name.constData()).isValid())
{
}

QByteArray ConverterCodec::encode(QStringView text) const
{
    // Returning an empty array refuses a character, so it is written as a reference.
    return encodeWithReferences(text, [this](char32_t codePoint) {
        if (!m_known)
            return QByteArray();
        const QString character = QString::fromUcs4(&codePoint, 1);
        // A fresh stateless converter is used for each character. A character whose bytes do not
        // decode back to it, such as one written as a substitute byte, is refused.
        QStringEncoder encoder(m_name.constData(), QStringConverter::Flag::Stateless);
        const QByteArray written = encoder.encode(character);
        QStringDecoder decoder(m_name.constData(), QStringConverter::Flag::Stateless);
        if (encoder.hasError() || QString(decoder.decode(written)) != character)
            return QByteArray();
        return written;
    });
}

QString ConverterCodec::decode(QByteArrayView bytes) const
{
    if (!m_known)
        return asciiOnly(bytes);
    QStringDecoder decoder(m_name.constData(), QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// The converter is fed a byte at a time: a character ends where it gives text.
void ConverterCodec::walkCharacters(QByteArrayView bytes, const CharacterStep &step) const
{
    // Without a converter each byte is one character, matching asciiOnly; the walk stops when step
    // returns false.
    if (!m_known) {
        for (qsizetype i = 0; i < bytes.size() && step(1, 1); ++i) {
        }
        return;
    }
    // The decoder keeps state between calls, so a character split over bytes still comes out. In
    // Shift_JIS the first byte of a pair gives nothing and the second gives step(2, 1).
    QStringDecoder decoder(m_name.constData());
    qsizetype pending = 0;
    for (const char byte : bytes) {
        ++pending;
        const QString text = decoder.decode(QByteArrayView(&byte, 1));
        if (text.isEmpty())
            continue;
        if (!step(pending, text.size()))
            return;
        pending = 0;
    }
}

} // namespace tovrell

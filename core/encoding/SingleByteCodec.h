// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/TextCodec.h"

#include <QHash>
#include <array>
#include <memory>

namespace tovrell {

// An encoding with one byte per character (Windows-1251, KOI8-R, ISO-8859-2 ...), as a table
// taken once from Qt's converter. A character is written as a byte only when that byte reads
// back as the same character; every byte reads as one character, so a page's text keeps one
// text index per byte.
class SingleByteCodec : public TextCodec
{
public:
    // Null when Qt has no converter of that name.
    static std::unique_ptr<SingleByteCodec> create(const QByteArray &name);

    QByteArray encode(QStringView text) const override;
    QString decode(QByteArrayView bytes) const override;
    void walkCharacters(QByteArrayView bytes, const CharacterStep &step) const override;
    qsizetype textIndexOf(QByteArrayView bytes, qsizetype byteIndex) const override;
    qsizetype byteIndexOf(QByteArrayView bytes, qsizetype textIndex) const override;

private:
    SingleByteCodec() = default;

    std::array<char16_t, 256> m_characterOf{};
    QHash<char16_t, char> m_byteOf; // characters above ASCII that the encoding can write
};

} // namespace tovrell

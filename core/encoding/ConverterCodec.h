// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/TextCodec.h"

namespace tovrell {

// An encoding with characters of more than one byte (Shift_JIS, GBK, EUC-KR ...), or one Qt has
// no converter for. Only ASCII and the characters Qt's converter writes and reads back alike are
// written as bytes; any other character becomes a numeric character reference, which every such
// encoding can hold. Without a converter every character beyond ASCII is a reference and every
// byte beyond ASCII reads as U+FFFD.
class ConverterCodec : public TextCodec
{
public:
    explicit ConverterCodec(const QByteArray &name);

    QByteArray encode(QStringView text) const override;
    QString decode(QByteArrayView bytes) const override;
    void walkCharacters(QByteArrayView bytes, const CharacterStep &step) const override;

private:
    QByteArray m_name;
    bool m_known;
};

} // namespace tovrell

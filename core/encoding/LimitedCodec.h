// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/TextCodec.h"

#include <memory>

namespace tovrell {

// Another codec, writing only the characters below a limit as its bytes and every other as its
// numeric reference: for a page whose bytes beyond that limit another of its readers takes in
// another way (an XML reader takes an XHTML page without an XML declaration as UTF-8, and the
// label ISO-8859-1 as Latin-1, where browsers read windows-1252). Reading is the codec's own.
class LimitedCodec : public TextCodec
{
public:
    LimitedCodec(std::shared_ptr<const TextCodec> codec, char32_t limit);

    QByteArray encode(QStringView text) const override;
    QString decode(QByteArrayView bytes) const override { return m_codec->decode(bytes); }
    void walkCharacters(QByteArrayView bytes, const CharacterStep &step) const override
    {
        m_codec->walkCharacters(bytes, step);
    }
    qsizetype characterStartFrom(QByteArrayView bytes, qsizetype position) const override
    {
        return m_codec->characterStartFrom(bytes, position);
    }
    qsizetype textIndexOf(QByteArrayView bytes, qsizetype byteIndex) const override
    {
        return m_codec->textIndexOf(bytes, byteIndex);
    }
    qsizetype byteIndexOf(QByteArrayView bytes, qsizetype textIndex) const override
    {
        return m_codec->byteIndexOf(bytes, textIndex);
    }

private:
    std::shared_ptr<const TextCodec> m_codec;
    char32_t m_limit;
};

} // namespace tovrell

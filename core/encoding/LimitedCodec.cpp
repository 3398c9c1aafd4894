// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/LimitedCodec.h"

namespace tovrell {

LimitedCodec::LimitedCodec(std::shared_ptr<const TextCodec> codec, char32_t limit)
    : m_codec(std::move(codec)), m_limit(limit)
{
}

QByteArray LimitedCodec::encode(QStringView text) const
{
    // A code point at or above the limit is refused and so becomes a reference. With a limit of
    // 0x80, U+00E9 is written as a reference even where the codec has a byte for it.
    return encodeWithReferences(text, [this](char32_t codePoint) {
        if (codePoint >= m_limit)
            return QByteArray();
        const char32_t character[] = {codePoint};
        return m_codec->encode(QString::fromUcs4(character, 1));
    });
}

} // namespace tovrell

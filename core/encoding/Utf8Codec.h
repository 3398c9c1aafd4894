// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/TextCodec.h"

namespace tovrell {

// UTF-8. Every character can be written; in a page's bytes, a byte that starts no valid
// character decodes to one U+FFFD.
class Utf8Codec : public TextCodec
{
public:
    QByteArray encode(QStringView text) const override;
    QString decode(QByteArrayView bytes) const override;
    void walkCharacters(QByteArrayView bytes, const CharacterStep &step) const override;
    // A continuation byte belongs to the character before it (at most three are skipped,
    // since no character has more).
    qsizetype characterStartFrom(QByteArrayView bytes, qsizetype position) const override;
};

} // namespace tovrell

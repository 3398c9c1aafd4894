// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/TextCodec.h"

#include <QByteArray>
#include <memory>
#include <optional>

namespace tovrell {

// An encoding a page is written in, named as the Encoding Standard names it: the program's own
// Windows-1251, UTF-8, and whatever other encoding a page declares. Cheap to copy.
class TextEncoding
{
public:
    static TextEncoding windows1251();
    static TextEncoding utf8();
    // The encoding the name stands for (an Encoding Standard name, as encodingNameForLabel()
    // gives it). What a page that declares an encoding is read in is declaredCharset()'s to say.
    static TextEncoding named(const QByteArray &name);

    // As the head declares it: "windows-1251", "utf-8", "koi8-r" ...
    QByteArray name() const { return m_name; }
    bool isUtf8() const;

    QByteArray encode(QStringView text) const { return m_codec->encode(text); }
    QString decode(QByteArrayView bytes) const { return m_codec->decode(bytes); }
    const TextCodec &codec() const { return *m_codec; }

    bool operator==(const TextEncoding &other) const { return m_name == other.m_name; }
    bool operator!=(const TextEncoding &other) const { return m_name != other.m_name; }

private:
    TextEncoding(const QByteArray &name, std::shared_ptr<const TextCodec> codec);

    QByteArray m_name;
    std::shared_ptr<const TextCodec> m_codec;
};

} // namespace tovrell

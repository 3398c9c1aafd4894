// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/TextEncoding.h"

#include "encoding/ConverterCodec.h"
#include "encoding/EncodingLabels.h"
#include "encoding/SingleByteCodec.h"
#include "encoding/Utf8Codec.h"

#include <QHash>
#include <QMutex>

namespace tovrell {

namespace {

std::shared_ptr<const TextCodec> makeCodec(const QByteArray &name)
{
    // UTF-8 has its own codec rather than a table or Qt's converter.
    if (name == "utf-8")
        return std::make_shared<Utf8Codec>();
    if (isSingleByteEncoding(name)) {
        // create() gives null when Qt has no converter of that name, and the name then falls
        // through to ConverterCodec.
        if (std::shared_ptr<const TextCodec> codec = SingleByteCodec::create(name))
            return codec;
    }
    return std::make_shared<ConverterCodec>(name);
}

// Codecs are made once per encoding, on whichever thread first asks, and shared.
std::shared_ptr<const TextCodec> codecFor(const QByteArray &name)
{
    static QMutex mutex;
    static QHash<QByteArray, std::shared_ptr<const TextCodec>> codecs;
    const QMutexLocker locker(&mutex);
    // operator[] inserts an empty pointer on the first request. It is filled while the lock is
    // still held, so each name gets one codec, shared by all its TextEncodings.
    std::shared_ptr<const TextCodec> &codec = codecs[name];
    if (!codec)
        codec = makeCodec(name);
    return codec;
}

} // namespace

TextEncoding::TextEncoding(const QByteArray &name, std::shared_ptr<const TextCodec> codec)
    : m_name(name), m_codec(std::move(codec))
{
}

TextEncoding TextEncoding::windows1251()
{
    return named("windows-1251");
}

TextEncoding TextEncoding::utf8()
{
    return named("utf-8");
}

TextEncoding TextEncoding::named(const QByteArray &name)
{
    return TextEncoding(name, codecFor(name));
}

bool TextEncoding::isUtf8() const
{
    // Encodings are told apart by name alone, as operator== does.
    return m_name == "utf-8";
}

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/PageCharset.h"

#include "encoding/CharsetPrescan.h"
#include "encoding/Iso2022JpText.h"
#include "encoding/Utf8Text.h"

#include <algorithm>

namespace tovrell {

namespace {

PageCharset refused(UnreadableEncoding encoding)
{
    PageCharset charset;
    charset.unreadable = encoding;
    return charset;
}

// UTF-16 without a byte order mark: ASCII characters in UTF-16, an ASCII byte with a NUL on the
// same side of it (after it in UTF-16 LE, before it in BE), make at least two and at least a
// quarter of the pairs of bytes of the page's start. A page's markup is ASCII, and even a page of
// Russian text has that much markup, white space and punctuation among its first characters;
// 8-bit text has no NUL in it, but for a stray one.
bool startsAsUtf16Text(QByteArrayView start)
{
    const auto isAscii = [](char byte) { return byte != 0 && uchar(byte) < 0x80; };
    qsizetype littleEndian = 0, bigEndian = 0;
    const qsizetype pairs = start.size() / 2;
    for (qsizetype pair = 0; pair < pairs; ++pair) {
        const char first = start[2 * pair], second = start[2 * pair + 1];
        littleEndian += isAscii(first) && second == 0;
        bigEndian += first == 0 && isAscii(second);
    }
    const qsizetype most = std::max(littleEndian, bigEndian);
    return most >= 2 && 4 * most >= pairs;
}

// UTF-16 or UTF-32 by a byte order mark (FF FE, FE FF, 00 00 FE FF), by an XML declaration's
// "<?" in UTF-16, which browsers read as UTF-16 too, or by its ASCII text.
bool startsWide(QByteArrayView start)
{
    return start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF") ||
           start.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)) ||
           start.startsWith(QByteArrayView("<\x00?\x00", 4)) ||
           start.startsWith(QByteArrayView("\x00<\x00?", 4)) || startsAsUtf16Text(start);
}

// What the bytes of a page that declares nothing show; `size` as isUtf8Text takes it.
PageCharset charsetOfUndeclaredText(const ReadAt &read, qint64 size)
{
    if (isUtf8Text(read, size, utf8CheckParts(size)))
        return {TextEncoding::utf8()};
    if (isIso2022JpText(read))
        return refused(UnreadableEncoding::Iso2022Jp);
    return {};
}

} // namespace

QString unreadableEncodingMessage(UnreadableEncoding encoding)
{
    switch (encoding) {
    case UnreadableEncoding::Wide:
        return QString::fromUtf8("Файл записан в кодировке UTF-16 или UTF-32. Мастер работает "
                                 "только с 8-битными файлами.");
    case UnreadableEncoding::Iso2022Jp:
        return QString::fromUtf8("Файл записан в кодировке ISO-2022-JP. Мастер работает только "
                                 "с кодировками, совместимыми с ASCII.");
    case UnreadableEncoding::Replacement:
        return QString::fromUtf8("В файле объявлена кодировка ISO-2022-KR, ISO-2022-CN или "
                                 "HZ-GB-2312, которую браузеры не читают. Мастер работает только "
                                 "с кодировками, совместимыми с ASCII.");
    }
    Q_UNREACHABLE();
}

PageCharset declaredCharset(const QByteArray &name)
{
    if (name == "iso-2022-jp")
        return refused(UnreadableEncoding::Iso2022Jp);
    if (name == "replacement")
        return refused(UnreadableEncoding::Replacement);
    if (name == "utf-16le" || name == "utf-16be")
        return {TextEncoding::utf8()};
    if (name == "x-user-defined")
        return {TextEncoding::named("windows-1252")};
    return {TextEncoding::named(name)};
}

std::optional<PageCharset> charsetOfPageStart(const ReadAt &read)
{
    char startBytes[PrescanSize];
    const QByteArrayView start(startBytes, readUpTo(read, 0, startBytes, sizeof startBytes));
    if (startsWide(start))
        return refused(UnreadableEncoding::Wide);
    if (start.startsWith(Utf8ByteOrderMark))
        return PageCharset{TextEncoding::utf8(), true};
    if (const std::optional<QByteArray> declared = prescanForEncoding(readerOf(start)))
        return declaredCharset(*declared);
    return std::nullopt;
}

PageCharset detectCharset(const ReadAt &read, const CharsetReading &reading)
{
    if (const std::optional<PageCharset> charset = charsetOfPageStart(read))
        return *charset;
    if (reading.declaredInHead)
        return declaredCharset(*reading.declaredInHead);
    if (reading.bytesChecked < 0)
        return charsetOfUndeclaredText(read, reading.size);
    return charsetOfUndeclaredText(readerUpTo(read, reading.bytesChecked), reading.bytesChecked);
}

} // namespace tovrell

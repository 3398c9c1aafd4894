// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoding/PageCharset.h"

#include "encoding/CharsetPrescan.h"
#include "encoding/Utf8Text.h"

namespace tovrell {

QString wideEncodingMessage()
{
    return QString::fromUtf8("Файл записан в кодировке UTF-16 или UTF-32. Мастер работает "
                             "только с 8-битными файлами.");
}

bool startsWide(QByteArrayView start)
{
    return start.startsWith("\xFF\xFE") || start.startsWith("\xFE\xFF") ||
           start.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4)) ||
           start.startsWith(QByteArrayView("<\x00?\x00", 4)) ||
           start.startsWith(QByteArrayView("\x00<\x00?", 4));
}

PageCharset detectCharset(const ReadAt &read, qint64 size)
{
    char startBytes[4];
    const QByteArrayView start(startBytes, readUpTo(read, 0, startBytes, sizeof startBytes));
    if (startsWide(start))
        return {TextEncoding::windows1251(), false, true};
    if (start.startsWith(Utf8ByteOrderMark))
        return {TextEncoding::utf8(), true};
    if (const std::optional<QByteArray> declared = prescanForEncoding(read))
        return {TextEncoding::named(*declared), false};
    // Past the byte order mark and any declaration, only the bytes themselves tell.
    return {isUtf8Text(read, size, utf8CheckParts(size)) ? TextEncoding::utf8()
                                                         : TextEncoding::windows1251(),
            false};
}

} // namespace tovrell

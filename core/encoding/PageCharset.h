// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/TextEncoding.h"
#include "posix/PieceIo.h"

#include <QByteArrayView>
#include <QString>

namespace tovrell {

// What a page on disk says about its encoding.
struct PageCharset
{
    TextEncoding encoding = TextEncoding::windows1251();
    bool byteOrderMark = false; // the page starts with the UTF-8 byte order mark
    // The page is in UTF-16 or UTF-32, which cannot take an 8-bit head: it is refused and never
    // touched. `encoding` then says nothing.
    bool wide = false;
};

inline constexpr QByteArrayView Utf8ByteOrderMark = "\xEF\xBB\xBF";

// What the user is told when a page in UTF-16 or UTF-32 is refused.
QString wideEncodingMessage();

// True when the page's first bytes (four, where it has them) show UTF-16 or UTF-32: a byte
// order mark (FF FE, FE FF, 00 00 FE FF) or, without one, an XML declaration's "<?" in UTF-16,
// which browsers read as UTF-16 too.
bool startsWide(QByteArrayView start);

// Decides a page's encoding from its bytes, reading only as far as it takes:
// 1. the UTF-8 byte order mark means UTF-8;
// 2. else the encoding the page declares in front of its <body, as browsers find it;
// 3. else bytes that are UTF-8 with at least one byte above 0x7F, but for a few stray bytes
//    among many well-formed characters (isUtf8Text), mean UTF-8;
// 4. else Windows-1251.
// A page that starts as one in UTF-16 or UTF-32 does is `wide`. The page's `size`, when known
// (else -1), lets a long page be checked for UTF-8 on several threads at once.
PageCharset detectCharset(const ReadAt &read, qint64 size = -1);

} // namespace tovrell

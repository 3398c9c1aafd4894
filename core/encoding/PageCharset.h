// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/TextEncoding.h"
#include "posix/PieceIo.h"

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace tovrell {

// Why the wizard cannot read a page's encoding. It reads a page's markup as ASCII bytes and
// writes an 8-bit head in front of it, which only an encoding that keeps ASCII as ASCII takes.
enum class UnreadableEncoding
{
    Wide,        // UTF-16 or UTF-32: two or four bytes a character
    Iso2022Jp,   // ASCII bytes stand for Japanese letters after its escape sequences
    Replacement, // ISO-2022-KR, ISO-2022-CN, HZ-GB-2312: browsers show no page declaring these
};

// What the user is told when a page is refused for its encoding.
QString unreadableEncodingMessage(UnreadableEncoding encoding);

// What a page on disk says about its encoding.
struct PageCharset
{
    TextEncoding encoding = TextEncoding::windows1251();
    bool byteOrderMark = false; // the page starts with the UTF-8 byte order mark
    // Set for a page in an encoding the wizard cannot read: it is refused and never touched.
    // `encoding` then says nothing.
    std::optional<UnreadableEncoding> unreadable;
};

inline constexpr QByteArrayView Utf8ByteOrderMark = "\xEF\xBB\xBF";

// What a page that declares the encoding `name` (an Encoding Standard name, as the prescan or
// the head gives it) is read in, as browsers take a declaration: UTF-16 means UTF-8 (a page
// whose declaration could be read as ASCII is not in UTF-16), x-user-defined means
// windows-1252, and ISO-2022-JP and the replacement encoding are refused.
PageCharset declaredCharset(const QByteArray &name);

// What the page's first 1024 bytes decide: UTF-16 or UTF-32 (a byte order mark, an XML
// declaration in UTF-16, or ASCII text with a NUL beside each character), refused; the UTF-8
// byte order mark; or the encoding the prescan finds declared there (declaredCharset()).
// Nothing when they decide nothing.
std::optional<PageCharset> charsetOfPageStart(const ReadAt &read);

// How a page is read to decide its encoding, beyond its first 1024 bytes.
struct CharsetReading
{
    // The encoding the first META of the page's head that declares one names, as the tree
    // builder meets it (ExistingHead::declaredEncoding): what counts when the page's first
    // 1024 bytes declare none.
    std::optional<QByteArray> declaredInHead;
    // How many of the page's bytes its bytes are checked over when it declares nothing: -1 for
    // all of them.
    qint64 bytesChecked = -1;
    // The page's size, when known (else -1).
    qint64 size = -1;
};

// Decides a page's encoding from its bytes, reading only as far as it takes: what its first
// 1024 bytes decide (charsetOfPageStart), else the encoding declared in its head, else what its
// bytes show: UTF-8 (isUtf8Text); else ISO-2022-JP (isIso2022JpText), refused; else the
// program's own Windows-1251. A long page of known size is checked for UTF-8 on several threads
// at once.
PageCharset detectCharset(const ReadAt &read, const CharsetReading &reading = {});

} // namespace tovrell

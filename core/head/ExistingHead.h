// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "encoding/PageCharset.h"
#include "posix/PieceIo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tovrell {

// The robots answer: whether search engines may index the page and follow its links.
struct RobotsChoice
{
    bool index = true;
    bool follow = true;
};

// What a page's head already says for each of the wizard's answers, as its bytes stand (a
// CONTENT value with its "&quot;" read back as '"', as the wizard writes it). Nothing where the
// page says nothing, or nothing the wizard can show.
struct PageAnswers
{
    std::optional<QByteArray> title;
    std::optional<QByteArray> description;
    std::optional<QByteArray> keywords;
    std::optional<QByteArray> author;
    std::optional<QByteArray> replyTo;
    std::optional<QByteArray> refresh;
    std::optional<RobotsChoice> robots;
    // True for a Pragma no-cache META; false for a head the wizard wrote without one, which
    // says so by leaving it out; nothing otherwise.
    std::optional<bool> cachingForbidden;
};

// The part of a page in front of its first <body tag (the part Apply replaces), as an HTML5
// parser reads it, sorted into what the wizard writes itself and what it keeps.
struct ExistingHead
{
    // Larger than any real head: neither read nor kept; Apply replaces it whole.
    bool tooLarge = false;
    // The document type declaration as it stands, or empty.
    QByteArray doctype;
    // What follows "<html" in the page's html start tag, up to its '>' (` lang="ru"`).
    QByteArray htmlAttributes;
    // Everything the wizard does not write itself, byte for byte and in the page's order: links,
    // scripts and styles with their content, base, every other META, noscript, comments, any
    // other element or text.
    QList<QByteArray> kept;
    PageAnswers answers;
    // The encoding its bytes show (a byte order mark, a declaration, UTF-8 text): enough to read
    // the answers, without reading the rest of the page.
    PageCharset charset;
};

// The part in front of the first <body is larger than this: it is no head.
inline constexpr qint64 MaxHeadSize = 4 * 1024 * 1024;

// Reads the page's head part from `read` (its text, after any byte order mark), at most
// `limit` bytes of it. A page without a <body tag has none: Apply keeps it whole.
ExistingHead readExistingHead(const ReadAt &read, qint64 limit = MaxHeadSize);

// The same for the regular file at `path`; a page that cannot be read has an empty head.
ExistingHead readExistingHead(const QString &path);

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "answers/Answers.h"
#include "posix/PieceIo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tovrell {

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
    // What it says for each of the wizard's answers, as its bytes stand (a CONTENT value with
    // its "&quot;" read back as '"', as the wizard writes it): nothing where the page says
    // nothing, or nothing the wizard can show. A head the wizard wrote without a Pragma line
    // says caching is allowed.
    PartialAnswers answers;
    // How many bytes of the text were read as the head: up to the body, or the limit.
    qint64 size = 0;
};

// The part in front of the first <body is larger than this: it is no head.
inline constexpr qint64 MaxHeadSize = 4 * 1024 * 1024;

// Reads the page's head part from `read` (its text, after any byte order mark), at most
// `limit` bytes of it. A page without a <body tag has none: Apply keeps it whole.
ExistingHead readExistingHead(const ReadAt &read, qint64 limit = MaxHeadSize);

} // namespace tovrell

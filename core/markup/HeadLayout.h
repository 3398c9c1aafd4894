// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "markup/MarkupToken.h"
#include "posix/PieceIo.h"

#include <QList>
#include <optional>

namespace tovrell {

// One part of a page in front of where its head ends. Together the parts cover those bytes
// exactly once, in the page's order.
struct HeadItem
{
    enum class Kind
    {
        Doctype,
        Comment,
        HtmlTag,    // an <html> start tag: the first makes the html element, later ones add to it
        HeadTag,    // <head> or </head>
        Element,    // from its start tag to past its end tag, or to where it ends unclosed
        Whitespace, // white space between the others is a part of its own
        Ignored,    // what a browser drops there: a second <head>, a stray end tag, a late DOCTYPE
    };
    // Where a browser puts it.
    enum class Place
    {
        Document,       // in front of the html element
        HtmlBeforeHead, // in the html element, in front of the head
        Head,
        HtmlAfterHead, // in the html element, after the head
    };
    Kind kind = Kind::Ignored;
    Place place = Place::Document;
    MarkupSpan span;
    QByteArray tagName;                // Element, HtmlTag, HeadTag: in lower case
    QList<MarkupAttribute> attributes; // Element, HtmlTag, HeadTag: the start tag's
    MarkupSpan content; // Element: its text (title, script, style, noscript, template), else empty
    // An element or comment the page leaves open: it runs to the page's end, and whatever
    // followed it would be read as its text.
    bool open = false;

    bool operator==(const HeadItem &other) const;
};

} // namespace tovrell

// A head may have a quarter of a million parts: moved as bytes when the list grows.
Q_DECLARE_TYPEINFO(tovrell::HeadItem, Q_RELOCATABLE_TYPE);

namespace tovrell {

struct HeadLayout
{
    enum class Outcome
    {
        Complete,
        TooLarge,   // the head is longer than the limit or too many parts: `items` stop short
        ReadFailed, // errno set
    };
    Outcome outcome = Outcome::Complete;
    // Where the head ends, as a browser with scripts on ends it: at the <body> or <frameset>
    // tag, at the first thing a browser puts into the body, or at the page's end.
    qint64 cut = 0;
    QList<HeadItem> items;

    bool operator==(const HeadLayout &other) const;
};

inline constexpr qint64 HeadLayoutLimit = 4 * 1024 * 1024;

// Reads the page in front of where its head ends into parts; parts are recorded while they end
// within `limit` bytes, and the head's end is found in a page of any size.
HeadLayout readHeadLayout(const ReadAt &read, qint64 limit = HeadLayoutLimit);

// The same reading's `cut` alone, for a page of any size, read `pieceSize` bytes at a time;
// nothing when a read fails (errno set).
std::optional<qint64> findHeadEnd(const ReadAt &read, qint64 pieceSize = DefaultPieceSize);

// The html element's attributes, as a browser gathers them from every <html> tag: in the order
// they first appear, the first value for a name given twice.
QList<MarkupAttribute> htmlElementAttributes(const HeadLayout &layout);

} // namespace tovrell

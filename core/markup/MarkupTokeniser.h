// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "markup/ByteCursor.h"
#include "markup/MarkupToken.h"

namespace tovrell {

// How the tokeniser reads what follows an HTML start tag, up to the element's end tag.
enum class ElementText
{
    Markup,    // tags, comments and text, token by token
    Escapable, // title, textarea (RCDATA)
    Raw,       // style, xmp, iframe, noembed, noframes, and noscript with scripts on (RAWTEXT)
    Script,    // script data, with its escaped and double-escaped parts
    Plain,     // plaintext: the rest of the page
};

ElementText elementTextOf(const QByteArray &tagName);

// Where an element read whole by readElementText() ends.
struct ElementTextEnd
{
    qint64 contentEnd = 0; // where its end tag begins, or the page's end
    qint64 end = 0;        // past its end tag, or the page's end
};

// The HTML standard's tokeniser over a page's bytes, read a piece at a time: the structural
// characters are ASCII, so any ASCII-compatible encoding reads alike. Every byte of the page is
// in exactly one token, and the tokens follow each other without a gap.
class MarkupTokeniser
{
public:
    explicit MarkupTokeniser(const ReadAt &read, qint64 pieceSize = DefaultPieceSize)
        : m_in(read, pieceSize)
    {
    }

    // The next token, as the data state reads it.
    MarkupToken next();

    // After the start tag of an element whose text is not markup: reads that text and the
    // element's end tag.
    ElementTextEnd readElementText(ElementText kind, const QByteArray &tagName);

    // `<![CDATA[` opens a CDATA section only while the current node is foreign content.
    void setCdataAllowed(bool allowed) { m_cdataAllowed = allowed; }

    // From `offset` on, a start tag keeps no attributes (but their AttributeFacts): a tag of any
    // size then takes little memory.
    void keepDetailUntil(qint64 offset) { m_detailUntil = offset; }

    // True when a read failed (errno set); the bytes before it were read as the whole page.
    bool failed() const { return m_in.failed(); }

private:
    bool startsMarkup();
    MarkupToken text();
    MarkupToken markup();
    bool comment();           // false when the page ends in it
    bool skipPast(char byte); // false when the page ends first
    // After "<!DOCTYPE", up to and past its '>': whether it sets quirks mode.
    void doctype(MarkupToken &token);
    void cdataSection(MarkupToken &token);
    // At the end of a text: the page's end or a '<' that opens a token.
    bool atTextEnd();
    // Notes what kind of character `byte` is in a text: true once it is one other than NUL
    // and white space, after which the rest needs no look.
    static bool noteCharacter(MarkupToken &text, int byte);
    // The tag's name, from its first letter up to white space, '/' or '>'.
    QByteArray tagName();
    // The standard's attribute states, up to and past the tag's '>'; false at the page's end.
    bool tagRest(MarkupToken *tag);
    // At '<': true when the end tag of `tagName` starts here.
    bool endTagOf(QByteArrayView tagName);
    ElementTextEnd textUntilEndTag(const QByteArray &tagName);
    ElementTextEnd scriptData();
    // Past the end tag whose name was read, from its attributes on.
    ElementTextEnd endTagAt(qint64 contentEnd);

    ByteCursor m_in;
    QByteArray m_name; // the tag name being read
    bool m_cdataAllowed = false;
    qint64 m_detailUntil = std::numeric_limits<qint64>::max();
};

} // namespace tovrell

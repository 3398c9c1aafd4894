// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

namespace tovrell {

// Bytes [begin, end) of a page.
struct MarkupSpan
{
    qint64 begin = 0;
    qint64 end = 0;

    bool operator==(const MarkupSpan &other) const
    {
        return begin == other.begin && end == other.end;
    }
};

struct MarkupAttribute
{
    QByteArray name;  // in lower case
    QByteArray value; // numeric and the basic named character references decoded, as UTF-8
    MarkupSpan raw;   // the attribute as the tag spells it: `lang="ru"`

    bool operator==(const MarkupAttribute &other) const
    {
        return name == other.name && value == other.value && raw == other.raw;
    }
};

} // namespace tovrell

// Held in lists of hundreds of thousands in a hostile tag: moved as bytes when a list grows.
Q_DECLARE_TYPEINFO(tovrell::MarkupAttribute, Q_RELOCATABLE_TYPE);

namespace tovrell {

// What the tree builder asks of a start tag's attributes, seen in full however much detail the
// tokeniser keeps of them.
struct AttributeFacts
{
    // The attributes' names and values taken together, in any order: two tags with the same
    // attributes have the same fingerprint. A name given twice counts once while it is one of
    // the tag's first sixteen names.
    quint64 fingerprint = 0;
    bool colorFaceOrSize = false; // an attribute named color, face or size: a font leaves svg
    bool htmlEncoding = false;    // encoding is text/html or application/xhtml+xml, in any case
    bool hiddenType = false;      // type is hidden, in any case: an input a table holds
};

// One token of the HTML standard's tokeniser, with the bytes it was read from.
struct MarkupToken
{
    enum class Kind
    {
        Text,    // characters up to the next markup
        Doctype, // up to its first '>'
        Comment, // comments, and the bogus ones: `<?xml ...?>`, `<!foo>`, `</ x>`
        StartTag,
        EndTag,
        Dropped,   // bytes that give no token: `</>`, a tag cut off by the page's end
        EndOfFile, // an empty span at the page's end
    };
    Kind kind = Kind::EndOfFile;
    MarkupSpan span;
    qint64 firstNonSpace = -1; // Text: where its first byte other than white space is
    // Text: a character other than NUL (which a body drops), and one other than NUL and white
    // space. A CDATA section's text is its content.
    bool anyCharacter = false;
    bool anyNonSpace = false;
    // Tags: in lower case. A name of more than 64 bytes is its first 64, a NUL and a hash of the
    // rest, in every reading alike.
    QByteArray name;
    QList<MarkupAttribute> attributes; // start tags: a name given twice keeps its first value
    AttributeFacts facts;              // start tags
    bool selfClosing = false;
    bool open = false;   // Comment, Doctype: the page ends before its '>'
    bool quirks = false; // Doctype: it puts the page into quirks mode
};

} // namespace tovrell

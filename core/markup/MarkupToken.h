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
    qint64 firstNonSpace = -1;         // Text: where its first byte other than white space is
    QByteArray name;                   // tags: in lower case
    QList<MarkupAttribute> attributes; // start tags: a name given twice keeps its first value
    bool selfClosing = false;
    bool open = false; // Comment, Doctype: the page ends before its '>'
};

} // namespace tovrell

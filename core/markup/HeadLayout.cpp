// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/HeadLayout.h"

#include "markup/MarkupTokeniser.h"
#include "markup/template/TemplateContent.h"

#include <QSet>

namespace tovrell {

namespace {

using ItemKind = HeadItem::Kind;
using Place = HeadItem::Place;
using TokenKind = MarkupToken::Kind;

// A head of more parts than this is no head a person wrote: 4 MiB of META lines, one to a line,
// are about 200000 parts (a line and its break). It bounds the memory a hostile head takes.
constexpr qsizetype ItemCap = 250000;

constexpr qsizetype SqueezedAttributes = 64;

// The standard's insertion modes up to the body.
enum class Mode
{
    Initial,
    BeforeHtml,
    BeforeHead,
    InHead,
    AfterHead,
};

Place placeIn(Mode mode)
{
    switch (mode) {
    case Mode::Initial:
    case Mode::BeforeHtml:
        return Place::Document;
    case Mode::BeforeHead:
        return Place::HtmlBeforeHead;
    case Mode::InHead:
        return Place::Head;
    case Mode::AfterHead:
        break;
    }
    return Place::HtmlAfterHead;
}

// Start tags that go into the head, in it and after it; noscript only in it.
bool belongsInHead(const QByteArray &name, Mode mode)
{
    if (name == "noscript")
        return mode == Mode::InHead;
    return name == "base" || name == "basefont" || name == "bgsound" || name == "link" ||
           name == "meta" || name == "title" || name == "noframes" || name == "style" ||
           name == "script" || name == "template";
}

// End tags that do not end the head where they stand are dropped; these do.
bool endTagEndsHead(const QByteArray &name)
{
    return name == "body" || name == "html" || name == "br";
}

class HeadReader
{
public:
    HeadReader(const ReadAt &read, qint64 limit, bool recording, qint64 pieceSize)
        : m_tokens(read, pieceSize), m_limit(limit), m_recording(recording)
    {
        m_tokens.keepDetailUntil(recording ? limit : 0);
    }

    HeadLayout run();

private:
    // Handles one token; true when the head ends at it (`m_layout.cut` set).
    bool take(MarkupToken &token);
    bool takeText(const MarkupToken &token);
    bool takeStartTag(MarkupToken &token);
    bool takeEndTag(MarkupToken &token);
    void leaveInitialMode();
    void element(MarkupToken &startTag);
    void record(ItemKind kind, Place place, MarkupSpan span, MarkupToken *tag = nullptr,
                MarkupSpan content = {});
    void tooLarge();
    void markOpen(const MarkupToken &token);

    MarkupTokeniser m_tokens;
    qint64 m_limit;
    bool m_recording;
    Mode m_mode = Mode::Initial;
    bool m_quirks = false; // the document's mode, which the content of a template depends on
    HeadLayout m_layout;
};

HeadLayout HeadReader::run()
{
    for (;;) {
        MarkupToken token = m_tokens.next();
        if (token.kind == TokenKind::EndOfFile) {
            m_layout.cut = token.span.begin;
            break;
        }
        if (take(token))
            break;
    }
    if (m_tokens.failed())
        m_layout.outcome = HeadLayout::Outcome::ReadFailed;
    return m_layout;
}

bool HeadReader::take(MarkupToken &token)
{
    const Place place = placeIn(m_mode);
    switch (token.kind) {
    case TokenKind::Text:
        return takeText(token);
    case TokenKind::Comment:
        record(ItemKind::Comment, place, token.span);
        markOpen(token);
        return false;
    case TokenKind::Doctype:
        record(m_mode == Mode::Initial ? ItemKind::Doctype : ItemKind::Ignored, place, token.span);
        markOpen(token);
        if (m_mode == Mode::Initial) {
            m_quirks = token.quirks;
            m_mode = Mode::BeforeHtml;
        }
        return false;
    case TokenKind::Dropped:
        record(ItemKind::Ignored, place, token.span);
        return false;
    case TokenKind::StartTag:
        return takeStartTag(token);
    case TokenKind::EndTag:
        return takeEndTag(token);
    case TokenKind::EndOfFile:
        break;
    }
    return true;
}

// White space stays where it is; any other character is the body's first.
bool HeadReader::takeText(const MarkupToken &token)
{
    const qint64 spaceEnd = token.firstNonSpace < 0 ? token.span.end : token.firstNonSpace;
    if (spaceEnd > token.span.begin)
        record(ItemKind::Whitespace, placeIn(m_mode), {token.span.begin, spaceEnd});
    if (token.firstNonSpace < 0)
        return false;
    m_layout.cut = token.firstNonSpace;
    return true;
}

// In front of everything else a page may hold comments, white space and one document type;
// anything else puts it into quirks mode, and a document type after it is ignored.
void HeadReader::leaveInitialMode()
{
    if (m_mode != Mode::Initial)
        return;
    m_quirks = true;
    m_mode = Mode::BeforeHtml;
}

bool HeadReader::takeStartTag(MarkupToken &token)
{
    const QByteArray &name = token.name;
    leaveInitialMode();
    if (name == "html") {
        record(ItemKind::HtmlTag, placeIn(m_mode), token.span, &token);
        if (m_mode == Mode::BeforeHtml)
            m_mode = Mode::BeforeHead;
        return false;
    }
    if (m_mode == Mode::BeforeHtml)
        m_mode = Mode::BeforeHead; // the html element is made without a tag
    if (name == "head") {
        if (m_mode != Mode::BeforeHead) {
            record(ItemKind::Ignored, placeIn(m_mode), token.span);
            return false;
        }
        record(ItemKind::HeadTag, Place::Head, token.span, &token);
        m_mode = Mode::InHead;
        return false;
    }
    if (m_mode == Mode::BeforeHead)
        m_mode = Mode::InHead; // so is the head
    if (m_mode == Mode::InHead && !belongsInHead(name, m_mode))
        m_mode = Mode::AfterHead;
    if (!belongsInHead(name, m_mode)) {
        m_layout.cut = token.span.begin; // <body>, <frameset> or the body's first element
        return true;
    }
    element(token);
    return false;
}

bool HeadReader::takeEndTag(MarkupToken &token)
{
    const QByteArray &name = token.name;
    leaveInitialMode();
    if (endTagEndsHead(name)) {
        m_layout.cut = token.span.begin;
        return true;
    }
    if (name == "head" && m_mode != Mode::AfterHead) {
        // Before the head, </head> makes the head it closes.
        record(ItemKind::HeadTag, Place::Head, token.span, &token);
        m_mode = Mode::AfterHead;
        return false;
    }
    record(ItemKind::Ignored, placeIn(m_mode), token.span);
    return false;
}

// An element that goes into the head, with its text or template content.
void HeadReader::element(MarkupToken &startTag)
{
    ElementTextEnd end{startTag.span.end, startTag.span.end};
    if (startTag.name == "template") {
        end = readTemplateContent(m_tokens, m_quirks);
        m_tokens.setCdataAllowed(false);
    } else if (const ElementText text = elementTextOf(startTag.name); text != ElementText::Markup) {
        end = m_tokens.readElementText(text, startTag.name);
    }
    record(ItemKind::Element, Place::Head, {startTag.span.begin, end.end}, &startTag,
           {startTag.span.end, end.contentEnd});
    // An element read as text whose end tag never came runs to the page's end.
    if (m_recording && !m_layout.items.isEmpty() &&
        (startTag.name == "template" || elementTextOf(startTag.name) != ElementText::Markup) &&
        end.contentEnd == end.end)
        m_layout.items.last().open = true;
}

void HeadReader::record(ItemKind kind, Place place, MarkupSpan span, MarkupToken *tag,
                        MarkupSpan content)
{
    if (!m_recording)
        return;
    if (span.end > m_limit || m_layout.items.size() >= ItemCap) {
        tooLarge();
        return;
    }
    HeadItem item{kind, place, span};
    if (tag && tag->kind == TokenKind::StartTag) {
        item.tagName = tag->name;
        item.attributes = std::move(tag->attributes); // the token is done with
        // The spare room of the many small lists of a head of META lines adds up; a tag of
        // thousands of attributes keeps its own, which squeezing would copy whole.
        if (item.attributes.size() <= SqueezedAttributes)
            item.attributes.squeeze();
    } else if (tag) {
        item.tagName = tag->name;
    }
    item.content = kind == ItemKind::Element ? content : MarkupSpan{span.end, span.end};
    m_layout.items.append(std::move(item));
}

// The part just recorded, when the page ends inside it.
void HeadReader::markOpen(const MarkupToken &token)
{
    if (token.open && m_recording && !m_layout.items.isEmpty())
        m_layout.items.last().open = true;
}

void HeadReader::tooLarge()
{
    m_layout.outcome = HeadLayout::Outcome::TooLarge;
    m_recording = false;
    m_tokens.keepDetailUntil(0);
}

} // namespace

bool HeadItem::operator==(const HeadItem &other) const
{
    return kind == other.kind && place == other.place && span == other.span &&
           tagName == other.tagName && attributes == other.attributes && content == other.content &&
           open == other.open;
}

bool HeadLayout::operator==(const HeadLayout &other) const
{
    return outcome == other.outcome && cut == other.cut && items == other.items;
}

HeadLayout readHeadLayout(const ReadAt &read, qint64 limit)
{
    return HeadReader(read, limit, true, DefaultPieceSize).run();
}

std::optional<qint64> findHeadEnd(const ReadAt &read, qint64 pieceSize)
{
    const HeadLayout layout = HeadReader(read, 0, false, pieceSize).run();
    if (layout.outcome == HeadLayout::Outcome::ReadFailed)
        return std::nullopt;
    return layout.cut;
}

QList<MarkupAttribute> htmlElementAttributes(const HeadLayout &layout)
{
    QList<MarkupAttribute> attributes;
    QSet<QByteArray> names;
    for (const HeadItem &item : layout.items) {
        if (item.kind != ItemKind::HtmlTag)
            continue;
        for (const MarkupAttribute &attribute : item.attributes) {
            if (!names.contains(attribute.name)) {
                names.insert(attribute.name);
                attributes.append(attribute);
            }
        }
    }
    return attributes;
}

} // namespace tovrell

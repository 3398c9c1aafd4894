// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/MarkupTokeniser.h"

#include "markup/AttributeFactsReader.h"
#include "markup/CharacterReferences.h"
#include "markup/DoctypeQuirks.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace tovrell {

namespace {

constexpr int End = ByteCursor::End;

// A tag's name keeps this many bytes; the rest is told by its hash.
constexpr qsizetype PartialBytes = 64;

// Appends a name's or value's byte; a NUL stands for the replacement character.
void appendCharacter(QByteArray &into, char byte)
{
    if (byte == 0)
        into.append("\xEF\xBF\xBD");
    else
        into.append(byte);
}

// The names of tags and attributes a head is made of, each kept once: a head of many META
// lines then holds one copy of "meta", "name" and "content", not one a line.
// The common name's one copy, or nothing.
const QByteArray *commonName(const QByteArray &name)
{
    static const QSet<QByteArray> common = {
        "html",  "head",     "meta",        "link",      "title",      "script",   "style", "base",
        "body",  "noscript", "name",        "content",   "http-equiv", "charset",  "rel",   "href",
        "src",   "type",     "id",          "class",     "lang",       "property", "media", "sizes",
        "async", "defer",    "crossorigin", "integrity", "itemprop"};
    const auto found = common.constFind(name);
    return found != common.cend() ? &*found : nullptr;
}

// The name, sharing the common one's bytes; another gets its own exact copy.
QByteArray shared(const QByteArray &name)
{
    const QByteArray *common = commonName(name);
    return common ? *common : QByteArray(name.constData(), name.size());
}

// The names of a tag's kept attributes, for telling a name given again: a scan of the first
// few, then a table of their places in the list (open addressing), a few bytes a name.
class KeptNames
{
public:
    // True when one of `kept` has the name; else it is noted as the name of the next one kept.
    bool seenElseAdd(const QList<MarkupAttribute> &kept, const QByteArray &name)
    {
        if (kept.size() < ScannedNames) {
            return std::any_of(kept.cbegin(), kept.cend(),
                               [&](const MarkupAttribute &one) { return one.name == name; });
        }
        if (qsizetype(m_places.size()) < 2 * (kept.size() + 1))
            rebuild(kept);
        const size_t mask = m_places.size() - 1;
        for (size_t place = qHash(name) & mask;; place = (place + 1) & mask) {
            if (m_places[place] == 0) {
                m_places[place] = quint32(kept.size()) + 1;
                return false;
            }
            if (kept[m_places[place] - 1].name == name)
                return true;
        }
    }

private:
    static constexpr qsizetype ScannedNames = 16;

    void rebuild(const QList<MarkupAttribute> &kept)
    {
        size_t size = 64;
        while (size < size_t(4 * (kept.size() + 1)))
            size *= 2;
        m_places.assign(size, 0);
        for (qsizetype i = 0; i < kept.size(); ++i) {
            size_t place = qHash(kept[i].name) & (size - 1);
            while (m_places[place] != 0)
                place = (place + 1) & (size - 1);
            m_places[place] = quint32(i) + 1;
        }
    }

    std::vector<quint32> m_places; // an attribute's index in the list, plus one; 0 when free
};

// A tag's attributes as they are read: a name given again is dropped with its value. The facts
// the tree builder asks for are gathered from every attribute, kept or not.
class AttributeList
{
public:
    AttributeList(QList<MarkupAttribute> *into, AttributeFactsReader *facts)
        : m_into(into), m_facts(facts)
    {
    }

    // Starts an attribute whose name begins at `begin`, after keeping the one before it.
    void start(qint64 begin, bool room)
    {
        finish(room);
        m_name.truncate(0); // their room is used again
        m_value.truncate(0);
        m_begin = begin;
        m_end = begin;
        m_open = true;
        if (m_facts)
            m_facts->startAttribute();
    }
    // A byte of the name (in lower case) or of the value; `keep` tells whether it is held.
    void nameByte(char byte, bool keep)
    {
        if (m_facts)
            m_facts->nameByte(byte);
        if (keep)
            appendCharacter(m_name, byte);
    }
    void valueByte(char byte, bool keep)
    {
        if (m_facts)
            m_facts->valueByte(byte);
        if (keep)
            appendCharacter(m_value, byte);
    }
    qsizetype nameSize() const { return m_name.size(); }
    qsizetype valueSize() const { return m_value.size(); }
    void extendTo(qint64 end) { m_end = end; }

    // Keeps the attribute read last, unless its name came before or `room` is false.
    void finish(bool room)
    {
        if (!m_open || !m_into)
            return;
        m_open = false;
        if (m_facts)
            m_facts->finishAttribute();
        if (!room || seen(m_name))
            return;
        // Read a byte at a time, the value holds room for more.
        QByteArray value = decodeBasicReferences(m_value);
        value.squeeze();
        m_into->append({shared(m_name), std::move(value), {m_begin, m_end}});
    }

private:
    // Whether a kept attribute has the name; else the name is noted as the next one kept.
    bool seen(const QByteArray &name) { return m_keptNames.seenElseAdd(*m_into, name); }

    QList<MarkupAttribute> *m_into;
    AttributeFactsReader *m_facts;
    KeptNames m_keptNames;
    QByteArray m_name;
    QByteArray m_value;
    qint64 m_begin = 0;
    qint64 m_end = 0;
    bool m_open = false;
};

} // namespace

MarkupToken MarkupTokeniser::next()
{
    const qint64 begin = m_in.position();
    const int byte = m_in.peek();
    if (byte == End) {
        MarkupToken end;
        end.span = {begin, begin};
        return end;
    }
    return byte == '<' && startsMarkup() ? markup() : text();
}

// At '<': whether it opens a token rather than standing for itself.
bool MarkupTokeniser::startsMarkup()
{
    const int next = m_in.peek(1);
    if (next == '!' || next == '?' || isAsciiLetter(next))
        return true;
    return next == '/' && m_in.peek(2) != End; // "</" at the end is text
}

bool MarkupTokeniser::atTextEnd()
{
    const int byte = m_in.peek();
    return byte == End || (byte == '<' && startsMarkup());
}

bool MarkupTokeniser::noteCharacter(MarkupToken &text, int byte)
{
    if (byte == 0)
        return false;
    text.anyCharacter = true;
    text.anyNonSpace = !isSpace(byte);
    return text.anyNonSpace;
}

// Characters up to the next '<' that opens a token. Its leading NULs and white space are looked
// at one by one, the rest is skipped to the next '<'.
MarkupToken MarkupTokeniser::text()
{
    MarkupToken token;
    token.kind = MarkupToken::Kind::Text;
    token.span.begin = m_in.position();
    for (int byte; (byte = m_in.peek()) != End && isSpace(byte);)
        m_in.advance(1);
    token.anyCharacter = m_in.position() > token.span.begin;
    if (atTextEnd()) {
        token.span.end = m_in.position();
        return token;
    }
    token.firstNonSpace = m_in.position();
    while (!atTextEnd()) {
        const bool other = noteCharacter(token, m_in.peek());
        m_in.advance(1); // a '<' that opens nothing is a character too
        if (other)
            break;
    }
    while (m_in.skipTo("<") && !startsMarkup())
        m_in.advance(1);
    token.span.end = m_in.position();
    return token;
}

MarkupToken MarkupTokeniser::markup()
{
    MarkupToken token;
    token.span.begin = m_in.position();
    const int next = m_in.peek(1);
    if (next == '!' && m_in.lookingAt("<!--")) {
        token.kind = MarkupToken::Kind::Comment;
        m_in.advance(4);
        token.open = !comment();
    } else if (next == '!' && m_in.lookingAt("<!doctype")) {
        token.kind = MarkupToken::Kind::Doctype;
        m_in.advance(9);
        doctype(token);
    } else if (next == '!' && m_cdataAllowed && m_in.lookingAt("<![cdata[") &&
               m_in.peek(3) == 'C' && m_in.peek(4) == 'D' && m_in.peek(5) == 'A' &&
               m_in.peek(6) == 'T' && m_in.peek(7) == 'A') {
        token.kind = MarkupToken::Kind::Text;
        token.firstNonSpace = token.span.begin;
        m_in.advance(9);
        cdataSection(token);
    } else if (isAsciiLetter(next) || (next == '/' && isAsciiLetter(m_in.peek(2)))) {
        const bool end = next == '/';
        m_in.advance(end ? 2 : 1);
        token.kind = end ? MarkupToken::Kind::EndTag : MarkupToken::Kind::StartTag;
        token.name = tagName();
        if (!tagRest(end ? nullptr : &token)) {
            token = MarkupToken{MarkupToken::Kind::Dropped, {token.span.begin, 0}};
        } else if (end) {
            token.selfClosing = false; // an end tag's '/' means nothing
        }
    } else if (next == '/' && m_in.peek(2) == '>') {
        token.kind = MarkupToken::Kind::Dropped;
        m_in.advance(3);
    } else {
        // "<!" that is neither a comment nor a DOCTYPE, "<?", "</" before anything but a
        // letter: a comment up to the next '>'.
        token.kind = MarkupToken::Kind::Comment;
        m_in.advance(2);
        token.open = !skipPast('>');
    }
    token.span.end = m_in.position();
    return token;
}

// After "<!--". It ends at "-->" or "--!>", at once at "<!-->" and "<!--->", or at the end:
// false then.
bool MarkupTokeniser::comment()
{
    if (m_in.peek() == '>' || (m_in.peek() == '-' && m_in.peek(1) == '>')) {
        m_in.advance(m_in.peek() == '>' ? 1 : 2);
        return true;
    }
    while (m_in.skipTo("-")) {
        qsizetype dashes = 0;
        while (m_in.peek(dashes) == '-')
            ++dashes;
        if (dashes >= 2) {
            const int after = m_in.peek(dashes);
            if (after == '>') {
                m_in.advance(dashes + 1);
                return true;
            }
            if (after == '!' && m_in.peek(dashes + 1) == '>') {
                m_in.advance(dashes + 2);
                return true;
            }
        }
        m_in.advance(dashes);
    }
    return false;
}

bool MarkupTokeniser::skipPast(char byte)
{
    if (!m_in.skipTo(QByteArrayView(&byte, 1)))
        return false;
    m_in.advance(1);
    return true;
}

void MarkupTokeniser::doctype(MarkupToken &token)
{
    DoctypeQuirks quirks;
    for (int byte; (byte = m_in.peek()) != '>'; m_in.advance(1)) {
        if (byte == End) {
            token.open = true;
            token.quirks = quirks.quirks(true);
            return;
        }
        quirks.feed(char(byte));
    }
    m_in.advance(1);
    token.quirks = quirks.quirks(false);
}

void MarkupTokeniser::cdataSection(MarkupToken &token)
{
    const auto atEnd = [this] {
        return m_in.peek() == ']' && m_in.peek(1) == ']' && m_in.peek(2) == '>';
    };
    for (int byte; (byte = m_in.peek()) != End && !atEnd(); m_in.advance(1)) {
        if (noteCharacter(token, byte))
            break;
    }
    while (m_in.skipTo("]")) {
        if (atEnd()) {
            m_in.advance(3);
            return;
        }
        m_in.advance(1);
    }
}

// The first bytes of a longer name are kept in every reading, the rest told by its hash, so that
// every reading tells the same names apart.
QByteArray MarkupTokeniser::tagName()
{
    m_name.truncate(0); // read into the same room each time, copied once when done
    ByteHash rest;
    bool longer = false;
    for (int byte; (byte = m_in.peek()) != End && !endsTagName(byte); m_in.advance(1)) {
        if (m_name.size() < PartialBytes) {
            appendCharacter(m_name, toAsciiLower(byte));
        } else {
            rest.add(toAsciiLower(byte));
            longer = true;
        }
    }
    if (longer)
        m_name += '\0' + QByteArray(reinterpret_cast<const char *>(&rest.value), sizeof rest.value);
    // A name that is not common shares the room it was read into: the token is let go before
    // the next name is read, so the room is used again without a copy.
    const QByteArray *common = commonName(m_name);
    return common ? *common : m_name;
}

bool MarkupTokeniser::tagRest(MarkupToken *tag)
{
    enum class State
    {
        BeforeName,
        Name,
        AfterName,
        BeforeValue,
        QuotedValue,
        UnquotedValue,
        AfterQuotedValue,
        SelfClosing,
    } state = State::BeforeName;
    AttributeFactsReader facts;
    const bool factsWanted = tag && AttributeFactsReader::wanted(tag->name);
    AttributeList attributes(tag ? &tag->attributes : nullptr, factsWanted ? &facts : nullptr);
    // Attributes are kept up to the detail offset; past it, what no fact needs is skipped.
    const auto room = [&] { return tag && m_in.position() < m_detailUntil; };
    // Past the tag's '>', whose place decides whether the last attribute is kept.
    const auto tagEnds = [&] {
        const bool keep = room();
        m_in.advance(1);
        attributes.finish(keep);
        if (tag)
            tag->facts = facts.facts();
        return true;
    };
    char quote = 0;
    for (int byte; (byte = m_in.peek()) != End;) {
        const bool space = isSpace(byte);
        switch (state) {
        case State::BeforeName:
            if (byte == '/' || byte == '>') {
                state = State::AfterName;
                continue; // reconsumed
            }
            if (!space) {
                attributes.start(m_in.position(), room());
                attributes.nameByte(toAsciiLower(byte), room()); // even '=' starts a name here
                state = State::Name;
            }
            break;
        case State::Name:
            if (space || byte == '/' || byte == '>') {
                state = State::AfterName;
                continue;
            }
            if (byte == '=') {
                state = State::BeforeValue;
            } else {
                attributes.nameByte(toAsciiLower(byte), room());
            }
            break;
        case State::AfterName:
            if (byte == '/') {
                state = State::SelfClosing;
            } else if (byte == '=') {
                state = State::BeforeValue;
            } else if (byte == '>') {
                return tagEnds();
            } else if (!space) {
                state = State::Name;
                attributes.start(m_in.position(), room());
                continue;
            }
            break;
        case State::BeforeValue:
            if (byte == '"' || byte == '\'') {
                quote = char(byte);
                state = State::QuotedValue;
            } else if (byte == '>') {
                return tagEnds();
            } else if (!space) {
                state = State::UnquotedValue;
                continue;
            }
            break;
        case State::QuotedValue:
            if (byte == quote) {
                state = State::AfterQuotedValue;
            } else if (!room() && !factsWanted) {
                m_in.skipTo(QByteArrayView(&quote, 1));
                continue;
            } else {
                attributes.valueByte(char(byte), room());
            }
            break;
        case State::UnquotedValue:
            if (space || byte == '>') {
                state = byte == '>' ? State::AfterName : State::BeforeName;
                continue;
            }
            if (!room() && !factsWanted) {
                m_in.skipTo("\t\n\f\r >");
                continue;
            }
            attributes.valueByte(char(byte), room());
            break;
        case State::AfterQuotedValue:
        case State::SelfClosing:
            if (byte == '>' && state == State::SelfClosing && tag)
                tag->selfClosing = true;
            if (byte == '/' && state == State::AfterQuotedValue) {
                state = State::SelfClosing;
                break;
            }
            if (byte == '>') {
                return tagEnds();
            }
            state = State::BeforeName;
            continue;
        }
        m_in.advance(1);
        // The name, its '=' and its value belong to the attribute; white space after them not.
        if (state == State::Name || state == State::QuotedValue || state == State::UnquotedValue ||
            state == State::AfterQuotedValue || (state == State::BeforeValue && byte == '='))
            attributes.extendTo(m_in.position());
    }
    return false;
}

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/BodyTag.h"

#include "markup/ByteCursor.h"

namespace tovrell {

namespace {

constexpr int End = ByteCursor::End;

// How the text after a start tag is tokenised until its end tag.
enum class TextKind
{
    Markup,    // tags and comments
    Escapable, // title, textarea: text up to the end tag (RCDATA)
    Raw,       // style, xmp, iframe, noembed, noframes, noscript: the same (RAWTEXT)
    Script,    // script data, with its escaped parts
    Plain,     // plaintext: text to the page's end
};

TextKind textAfter(const QByteArray &tagName)
{
    if (tagName == "title" || tagName == "textarea")
        return TextKind::Escapable;
    if (tagName == "style" || tagName == "xmp" || tagName == "iframe" || tagName == "noembed" ||
        tagName == "noframes" || tagName == "noscript")
        return TextKind::Raw;
    if (tagName == "script")
        return TextKind::Script;
    if (tagName == "plaintext")
        return TextKind::Plain;
    return TextKind::Markup;
}

// The HTML standard's tokeniser, reduced to what tells tags apart from everything else; it
// never needs more than a few bytes of look-ahead.
class Tokeniser
{
public:
    Tokeniser(const ReadAt &read, qint64 limit, qint64 pieceSize)
        : m_in(read, pieceSize), m_limit(limit)
    {
    }

    BodyTagSearch run();

private:
    // Each step consumes one construct from the cursor; false at the page's end.
    bool markupUntilBody(qint64 &bodyAt);
    bool comment();
    bool bogusComment();
    // The rest of a tag after its name, up to and past its '>'; attribute values may hold '>'.
    bool tagRest();
    QByteArray tagName();
    bool textUntilEndTag(const QByteArray &tagName);
    bool scriptData();
    // At "</": true when an end tag of `tagName` starts here.
    bool endTagOf(const QByteArray &tagName);
    bool pastLimit() const { return m_limit >= 0 && m_in.position() > m_limit; }

    ByteCursor m_in;
    qint64 m_limit;
};

BodyTagSearch Tokeniser::run()
{
    BodyTagSearch search;
    qint64 bodyAt = -1;
    const bool found = markupUntilBody(bodyAt);
    if (m_in.failed())
        search.outcome = BodyTagSearch::Outcome::ReadFailed;
    else if (found)
        search = {BodyTagSearch::Outcome::Found, bodyAt};
    else if (pastLimit())
        search.outcome = BodyTagSearch::Outcome::PastLimit;
    return search;
}

bool Tokeniser::markupUntilBody(qint64 &bodyAt)
{
    while (m_in.skipTo("<")) {
        if (pastLimit())
            return false;
        const int next = m_in.peek(1);
        if (next == '!') {
            if (m_in.lookingAt("<!--")) {
                m_in.advance(4);
                if (!comment())
                    return false;
            } else if (!bogusComment()) { // a DOCTYPE ends at its first '>' as well
                return false;
            }
        } else if (next == '?') {
            if (!bogusComment())
                return false;
        } else if (next == '/') {
            const int after = m_in.peek(2);
            if (isAsciiLetter(after)) {
                m_in.advance(2);
                tagName();
                if (!tagRest())
                    return false;
            } else if (after == '>') {
                m_in.advance(3);
            } else if (after == End) {
                return false;
            } else if (!bogusComment()) {
                return false;
            }
        } else if (isAsciiLetter(next)) {
            if (m_in.lookingAt("<body")) {
                bodyAt = m_in.position();
                return true;
            }
            m_in.advance(1);
            const QByteArray name = tagName();
            if (!tagRest())
                return false;
            switch (textAfter(name)) {
            case TextKind::Markup:
                break;
            case TextKind::Escapable:
            case TextKind::Raw:
                if (!textUntilEndTag(name))
                    return false;
                break;
            case TextKind::Script:
                if (!scriptData())
                    return false;
                break;
            case TextKind::Plain:
                return false;
            }
        } else {
            m_in.advance(1); // a '<' that starts nothing is text
        }
    }
    return false;
}

// After "<!--". It ends at "-->", or at once at "<!-->" and "<!--->", or at "--!>".
bool Tokeniser::comment()
{
    if (m_in.peek() == '>') {
        m_in.advance(1);
        return true;
    }
    if (m_in.peek() == '-' && m_in.peek(1) == '>') {
        m_in.advance(2);
        return true;
    }
    for (;;) {
        if (!m_in.skipTo("-"))
            return false;
        // At a '-': "-->" or "--!>" ends the comment; more dashes may come before the '>'.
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
}

// "<!" not followed by "--", "<?", "</" not followed by a letter: text up to the next '>'.
bool Tokeniser::bogusComment()
{
    m_in.advance(2);
    if (!m_in.skipTo(">"))
        return false;
    m_in.advance(1);
    return true;
}

// The tag's name in lower case, from its first letter up to a space, '/' or '>'.
QByteArray Tokeniser::tagName()
{
    QByteArray name;
    for (int byte; (byte = m_in.peek()) != End && !isSpace(byte) && byte != '/' && byte != '>';
         m_in.advance(1)) {
        if (name.size() < 16) // enough to tell the tags that matter apart
            name.append(toAsciiLower(byte));
    }
    return name;
}

// The standard's attribute states, from before the first attribute's name to the tag's '>':
// a quote opens a value only where a value begins, and in a quoted value nothing but the
// closing quote counts.
bool Tokeniser::tagRest()
{
    enum class State
    {
        BeforeName,
        Name,
        AfterName,
        BeforeValue,
        UnquotedValue,
    } state = State::BeforeName;
    for (int byte; (byte = m_in.peek()) != End; m_in.advance(1)) {
        if (byte == '>') {
            m_in.advance(1);
            return true;
        }
        const bool space = isSpace(byte);
        switch (state) {
        case State::BeforeName:
            if (!space && byte != '/')
                state = State::Name; // even '=' or a quote starts a name here
            break;
        case State::Name:
            if (space)
                state = State::AfterName;
            else if (byte == '/')
                state = State::BeforeName;
            else if (byte == '=')
                state = State::BeforeValue;
            break;
        case State::AfterName:
            if (byte == '/')
                state = State::BeforeName;
            else if (byte == '=')
                state = State::BeforeValue;
            else if (!space)
                state = State::Name;
            break;
        case State::BeforeValue:
            if (byte == '"' || byte == '\'') {
                m_in.advance(1);
                if (!m_in.skipTo(byte == '"' ? "\"" : "'"))
                    return false;
                state = State::BeforeName; // what follows the closing quote starts afresh
            } else if (!space) {
                state = State::UnquotedValue;
            }
            break;
        case State::UnquotedValue:
            if (space)
                state = State::BeforeName;
            break;
        }
    }
    return false;
}

bool Tokeniser::endTagOf(const QByteArray &tagName)
{
    if (m_in.peek(1) != '/')
        return false;
    for (qsizetype i = 0; i < tagName.size(); ++i) {
        if (toAsciiLower(m_in.peek(2 + i)) != tagName[i])
            return false;
    }
    const int after = m_in.peek(2 + tagName.size());
    return isSpace(after) || after == '/' || after == '>';
}

// The text of a title, textarea, style and the like: nothing in it starts a tag but the
// element's own end tag.
bool Tokeniser::textUntilEndTag(const QByteArray &tagName)
{
    while (m_in.skipTo("<")) {
        if (endTagOf(tagName)) {
            m_in.advance(2 + tagName.size());
            return tagRest();
        }
        m_in.advance(1);
    }
    return false;
}

// Script data, with the standard's escaped and double-escaped states: inside "<!--" a script's
// "</script>" still ends it, unless a "<script" inside that part began a nested one.
bool Tokeniser::scriptData()
{
    const QByteArray script = "script";
    enum class State
    {
        Data,
        Escaped,
        DoubleEscaped,
    } state = State::Data;
    for (;;) {
        if (!m_in.skipTo(state == State::Data ? QByteArrayView("<") : QByteArrayView("<-")))
            return false;
        if (m_in.peek() == '-') {
            // Dashes, then '>': "-->" leaves the escaped parts.
            qsizetype dashes = 0;
            while (m_in.peek(dashes) == '-')
                ++dashes;
            if (dashes >= 2 && m_in.peek(dashes) == '>') {
                m_in.advance(dashes + 1);
                state = State::Data;
            } else {
                m_in.advance(dashes);
            }
            continue;
        }
        // At '<'.
        if (state != State::DoubleEscaped && endTagOf(script)) {
            m_in.advance(2 + script.size());
            return tagRest();
        }
        if (state == State::Data && m_in.lookingAt("<!--")) {
            m_in.advance(4);
            // "<!--" may end at once, in its own dashes: "<!-->" and "<!--->" escape nothing.
            qsizetype dashes = 0;
            while (m_in.peek(dashes) == '-')
                ++dashes;
            if (m_in.peek(dashes) == '>')
                m_in.advance(dashes + 1);
            else
                state = State::Escaped;
            continue;
        }
        const bool opening = state == State::Escaped && m_in.lookingAt("<script");
        const bool closing = state == State::DoubleEscaped && m_in.lookingAt("</script");
        if (opening || closing) {
            const qsizetype length = opening ? 7 : 8;
            const int after = m_in.peek(length);
            if (isSpace(after) || after == '/' || after == '>') {
                state = opening ? State::DoubleEscaped : State::Escaped;
                m_in.advance(length);
                continue;
            }
        }
        m_in.advance(1);
    }
}

} // namespace

BodyTagSearch findBodyTag(const ReadAt &read, qint64 limit, qint64 pieceSize)
{
    if (limit < 0)
        return Tokeniser(read, limit, pieceSize).run();
    // A comment, a script or a title left open would otherwise be read to the page's end: the
    // page is cut short just past the limit, with room for a "<body" that starts at it.
    const ReadAt upToLimit = readerUpTo(read, limit + 5);
    return Tokeniser(upToLimit, limit, pieceSize).run();
}

} // namespace tovrell

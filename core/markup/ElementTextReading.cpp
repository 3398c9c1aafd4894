// SPDX-License-Identifier: GPL-3.0-or-later
// The tokeniser's reading of an element's text: a title's, a style's, a script's, up to the end
// tag that ends it.
#include "markup/MarkupTokeniser.h"

namespace tovrell {

ElementText elementTextOf(const QByteArray &tagName)
{
    if (tagName == "title" || tagName == "textarea")
        return ElementText::Escapable;
    if (tagName == "style" || tagName == "xmp" || tagName == "iframe" || tagName == "noembed" ||
        tagName == "noframes" || tagName == "noscript")
        return ElementText::Raw;
    if (tagName == "script")
        return ElementText::Script;
    if (tagName == "plaintext")
        return ElementText::Plain;
    return ElementText::Markup;
}

bool MarkupTokeniser::endTagOf(QByteArrayView tagName)
{
    if (m_in.peek(1) != '/')
        return false;
    for (qsizetype i = 0; i < tagName.size(); ++i) {
        if (toAsciiLower(m_in.peek(2 + i)) != tagName[i])
            return false;
    }
    return endsTagName(m_in.peek(2 + tagName.size()));
}

// An end tag cut off by the page's end takes the rest of the page.
ElementTextEnd MarkupTokeniser::endTagAt(qint64 contentEnd)
{
    tagRest(nullptr);
    return {contentEnd, m_in.position()};
}

ElementTextEnd MarkupTokeniser::readElementText(ElementText kind, const QByteArray &tagName)
{
    switch (kind) {
    case ElementText::Markup:
        break;
    case ElementText::Escapable:
    case ElementText::Raw:
        return textUntilEndTag(tagName);
    case ElementText::Script:
        return scriptData();
    case ElementText::Plain:
        m_in.skipToEnd();
        break;
    }
    return {m_in.position(), m_in.position()};
}

// Nothing in the text of a title, a style and the like starts a tag but the element's own
// end tag.
ElementTextEnd MarkupTokeniser::textUntilEndTag(const QByteArray &tagName)
{
    while (m_in.skipTo("<")) {
        if (endTagOf(tagName)) {
            const qint64 contentEnd = m_in.position();
            m_in.advance(2 + tagName.size());
            return endTagAt(contentEnd);
        }
        m_in.advance(1);
    }
    return {m_in.position(), m_in.position()};
}

// Script data, with the standard's escaped and double-escaped states: inside "<!--" a script's
// "</script>" still ends it, unless a "<script" inside that part began a nested one.
ElementTextEnd MarkupTokeniser::scriptData()
{
    constexpr QByteArrayView script = "script";
    enum class State
    {
        Data,
        Escaped,
        DoubleEscaped,
    } state = State::Data;
    while (m_in.skipTo(state == State::Data ? QByteArrayView("<") : QByteArrayView("<-"))) {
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
        if (state != State::DoubleEscaped && endTagOf(script)) {
            const qint64 contentEnd = m_in.position();
            m_in.advance(2 + script.size());
            return endTagAt(contentEnd);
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
            if (endsTagName(m_in.peek(length))) {
                state = opening ? State::DoubleEscaped : State::Escaped;
                m_in.advance(length);
                continue;
            }
        }
        m_in.advance(1);
    }
    return {m_in.position(), m_in.position()};
}

} // namespace tovrell

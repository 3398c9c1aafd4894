/*
 * Finds the character encoding declared by a single meta tag. attributesOf splits the tag into
 * name and value views of its bytes, and attribute looks them up ignoring case. declaredCharset
 * prefers a charset attribute. Failing that, it uses http-equiv="content-type" with the charset in
 * CONTENT. Results are copied out of the tag, and isUtf8CharsetName accepts two spellings.
 */
#include "CharsetDeclaration.h"

#include <QList>
#include <utility>

namespace tovrell {

namespace {

bool isSpace(char c)
{
    // Form feed is included and vertical tab is not.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpace(text.back()))
        text.chop(1);
    return text;
}

bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

using Attributes = QList<std::pair<QByteArrayView, QByteArrayView>>;

// The tag's attributes as name and value, in the way a browser tokenises a start tag:
// name=value, name="value", name='value', or a name alone.
Attributes attributesOf(QByteArrayView tag)
{
    Attributes attributes;
    // Parsing starts at index 5, which assumes the tag begins with "<meta". Those bytes are not
    // checked.
    qsizetype i = 5; // past "<meta"
    // A closing '>' is left out of the range parsed.
    const qsizetype end = tag.endsWith('>') ? tag.size() - 1 : tag.size();
    const auto skipSpace = [&] {
        // '/' is skipped like space, so a self-closing "/>" adds no attribute.
        while (i < end && (isSpace(tag[i]) || tag[i] == '/'))
            ++i;
    };
    for (skipSpace(); i < end; skipSpace()) {
        const qsizetype nameStart = i;
        while (i < end && !isSpace(tag[i]) && tag[i] != '=' && tag[i] != '/')
            ++i;
        const QByteArrayView name = tag.sliced(nameStart, i - nameStart);
        while (i < end && isSpace(tag[i]))
            ++i;
        QByteArrayView value;
        if (i < end && tag[i] == '=') {
            ++i;
            while (i < end && isSpace(tag[i]))
                ++i;
            // A quoted value may contain spaces. An unclosed quote runs to the end of the tag.
            if (i < end && (tag[i] == '"' || tag[i] == '\'')) {
                const char quote = tag[i++];
                const qsizetype valueStart = i;
                while (i < end && tag[i] != quote)
                    ++i;
                value = tag.sliced(valueStart, i - valueStart);
                if (i < end)
                    ++i;
            } else {
                const qsizetype valueStart = i;
                // An unquoted value ends only at whitespace, so quotes or '/' inside it stay part
                // of it.
                while (i < end && !isSpace(tag[i]))
                    ++i;
                value = tag.sliced(valueStart, i - valueStart);
            }
        }
        // An empty name, as from "=x", is dropped along with its value.
        if (!name.isEmpty())
            attributes.append({name, value});
    }
    return attributes;
}

std::optional<QByteArrayView> attribute(const Attributes &attributes, QByteArrayView name)
{
    // The first attribute with a matching name wins, and later duplicates are ignored.
    for (const auto &[attributeName, value] : attributes) {
        if (equalsIgnoringCase(attributeName, name))
            return value;
    }
    return std::nullopt;
}

// The value after "charset=" in a CONTENT such as "text/html; charset=utf-8".
std::optional<QByteArrayView> charsetInContent(QByteArrayView content)
{
    // The search runs on a lowercased copy of equal length, so `at` also indexes the original. For
    // "text/html; Charset = \"UTF-8\"", the text after "charset" trims to "= \"UTF-8\"".
    const qsizetype at = content.toByteArray().toLower().indexOf("charset");
    if (at < 0)
        return std::nullopt;
    QByteArrayView rest = trimmed(content.sliced(at + 7));
    if (!rest.startsWith('='))
        return std::nullopt;
    rest = trimmed(rest.sliced(1));
    // Quoted: everything up to the matching quote, giving "UTF-8" in the example, or to the end if
    // that quote is missing.
    if (!rest.isEmpty() && (rest.front() == '"' || rest.front() == '\'')) {
        const char quote = rest.front();
        rest = rest.sliced(1);
        const qsizetype close = rest.indexOf(quote);
        return close >= 0 ? rest.first(close) : rest;
    }
    qsizetype valueEnd = 0;
    // Unquoted: the value ends at whitespace or ';', so "utf-8; x" gives "utf-8".
    while (valueEnd < rest.size() && !isSpace(rest[valueEnd]) && rest[valueEnd] != ';')
        ++valueEnd;
    return rest.first(valueEnd);
}

} // namespace

std::optional<QByteArray> declaredCharset(QByteArrayView metaTag)
{
    const Attributes attributes = attributesOf(metaTag);
    // A charset attribute is trimmed and returned before http-equiv is even looked at.
    if (const auto charset = attribute(attributes, "charset"))
        return trimmed(*charset).toByteArray();
    const auto httpEquiv = attribute(attributes, "http-equiv");
    const auto content = attribute(attributes, "content");
    // All three must hold. http-equiv is trimmed and compared ignoring case, so " Content-Type "
    // counts.
    if (!httpEquiv || !content || !equalsIgnoringCase(trimmed(*httpEquiv), "content-type"))
        return std::nullopt;
    if (const auto charset = charsetInContent(*content))
        return charset->toByteArray();
    return std::nullopt;
}

bool isUtf8CharsetName(QByteArrayView name)
{
    // Only "utf-8" and "utf8" are accepted, in any case. Other aliases return false.
    return equalsIgnoringCase(name, "utf-8") || equalsIgnoringCase(name, "utf8");
}

} // namespace tovrell

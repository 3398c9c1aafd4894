// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/ExistingHead.h"

#include "Version.h"
#include "encoding/EncodingLabels.h"
#include "encoding/HeadCharsetDeclaration.h"
#include "markup/ByteCursor.h"
#include "markup/HeadLayout.h"
#include "safewrite/Checksum.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tovrell {

namespace {

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpace(text.back()))
        text.chop(1);
    return text;
}

// "index, nofollow", "NOFOLLOW,Index", "noindex" (a word left out has its default, as search
// engines read it: index, follow), "all", "none": the choice, and the directives beyond the four
// choices, as they stand ("noarchive, max-snippet:-1"). Nothing for an empty value, or one that
// contradicts itself.
std::optional<RobotsChoice> robotsChoice(QByteArrayView content, QByteArray &others)
{
    std::optional<bool> index, follow;
    const auto set = [](std::optional<bool> &what, bool value) {
        if (what && *what != value)
            return false;
        what = value;
        return true;
    };
    QList<QByteArray> otherWords;
    for (const QByteArray &spelled : content.toByteArray().replace(',', ' ').split(' ')) {
        const QByteArray word = trimmed(spelled).toByteArray().toLower();
        bool known = true;
        if (word.isEmpty())
            continue;
        if (word == "index")
            known = set(index, true);
        else if (word == "noindex")
            known = set(index, false);
        else if (word == "follow")
            known = set(follow, true);
        else if (word == "nofollow")
            known = set(follow, false);
        else if (word == "all")
            known = set(index, true) && set(follow, true);
        else if (word == "none")
            known = set(index, false) && set(follow, false);
        else
            otherWords.append(trimmed(spelled).toByteArray());
        if (!known)
            return std::nullopt;
    }
    if (!index && !follow && otherWords.isEmpty())
        return std::nullopt;
    others = otherWords.join(", ");
    return RobotsChoice{index.value_or(true), follow.value_or(true)};
}

// What a Cache-Control or Expires value says of caching: no-cache, no-store, max-age=0 or an
// expiry of 0 or -1 forbid it; max-age above 0, public or private allow it.
std::optional<bool> cachingAllowedBy(QByteArrayView kind, QByteArrayView content)
{
    const QByteArray value = trimmed(content).toByteArray().toLower();
    if (equalsIgnoringAsciiCase(kind, "expires")) {
        if (value == "0" || value == "-1")
            return false;
        return std::nullopt;
    }
    if (value.contains("no-cache") || value.contains("no-store") || value.contains("max-age=0"))
        return false;
    if (value.contains("max-age") || value.contains("public") || value.contains("private"))
        return true;
    return std::nullopt;
}

// The media type a Content-Type value names, as spelled: "text/html; charset=utf-8" gives
// "text/html".
QByteArray mediaTypeIn(QByteArrayView content)
{
    const qsizetype semicolon = content.indexOf(';');
    return trimmed(semicolon < 0 ? content : content.first(semicolon)).toByteArray();
}

// The charset label a Content-Type value names, as spelled ("ISO-8859-1"); nothing when it names
// none.
std::optional<QByteArray> charsetLabelIn(QByteArrayView content)
{
    const qsizetype at = content.toByteArray().toLower().indexOf("charset");
    if (at < 0)
        return std::nullopt;
    QByteArrayView rest = trimmed(content.sliced(at + 7));
    if (!rest.startsWith('='))
        return std::nullopt;
    rest = trimmed(rest.sliced(1));
    if (!rest.isEmpty() && (rest.front() == '"' || rest.front() == '\''))
        rest = rest.sliced(1);
    qsizetype end = 0;
    while (end < rest.size() && !isSpace(rest[end]) && rest[end] != ';' && rest[end] != '"' &&
           rest[end] != '\'')
        ++end;
    if (end == 0)
        return std::nullopt;
    return rest.first(end).toByteArray();
}

// The encoding an XML declaration names, as spelled: `<?xml version="1.0" encoding="UTF-8"?>`
// gives "UTF-8".
std::optional<QByteArray> xmlEncodingIn(const QByteArray &declaration)
{
    const qsizetype at = declaration.indexOf("encoding");
    if (!declaration.startsWith("<?xml") || at < 0)
        return std::nullopt;
    const qsizetype open = declaration.indexOf('=', at);
    if (open < 0)
        return std::nullopt;
    const QByteArrayView rest = trimmed(QByteArrayView(declaration).sliced(open + 1));
    if (rest.isEmpty() || (rest.front() != '"' && rest.front() != '\''))
        return std::nullopt;
    const qsizetype close = rest.sliced(1).indexOf(rest.front());
    if (close <= 0)
        return std::nullopt;
    return rest.sliced(1, close).toByteArray();
}

// Sorts the parts of one head, whose bytes are `bytes`.
class HeadSorter
{
public:
    explicit HeadSorter(const QByteArray &bytes) : m_bytes(bytes) {}

    void sort(const HeadLayout &layout, ExistingHead &head);

private:
    QByteArray bytesOf(const MarkupSpan &span) const
    {
        return m_bytes.mid(span.begin, span.end - span.begin);
    }
    QList<QByteArray> spelledAttributes(const QList<MarkupAttribute> &attributes) const;
    QByteArray keptBytesOf(const HeadItem &item) const;
    // A CONTENT value as the tag spells it, without its quotes, "&quot;" read back as '"'.
    QByteArray spelledValue(const MarkupAttribute &attribute) const;
    // A META's CONTENT, read as the answer it gives.
    QByteArray contentOf(const HeadItem &item) const;
    // Keeps the element's attributes the wizard does not write, for its line of that kind.
    void carry(WizardLine line, const HeadItem &item, ExistingHead &head) const;
    // The answer, unless the page gave it already: true when the element is the wizard's to
    // replace.
    bool take(std::optional<QByteArray> &answer, QByteArray value, WizardLine line,
              const HeadItem &item, ExistingHead &head) const;
    // True when the wizard writes this element itself; its answer is taken.
    bool takeReplaced(const HeadItem &item, ExistingHead &head);
    bool takeMeta(const HeadItem &item, ExistingHead &head);

    const QByteArray &m_bytes;
    bool m_wizardWrote = false; // the head names this program as its generator
    bool m_headTagSeen = false;
    bool m_pragmaSeen = false;
};

// A part as Apply writes it back. One the page leaves open at its end would take in whatever the
// wizard writes after it: a comment, a document type and an element read as plain text are
// closed as the page's end closed them; a script, whose end depends on what it holds, and a
// template stay open and come last (openAtEnd), where a browser still puts them into the head.
QByteArray HeadSorter::keptBytesOf(const HeadItem &item) const
{
    QByteArray bytes = bytesOf(item.span);
    if (!item.open || item.tagName == "script" || item.tagName == "template")
        return bytes;
    if (item.kind == HeadItem::Kind::Element)
        return bytes + "</" + item.tagName + '>';
    return bytes + (bytes.startsWith("<!--") ? "-->" : ">");
}

QList<QByteArray> HeadSorter::spelledAttributes(const QList<MarkupAttribute> &attributes) const
{
    QList<QByteArray> spelled;
    for (const MarkupAttribute &attribute : attributes)
        spelled.append(bytesOf(attribute.raw));
    return spelled;
}

QByteArray HeadSorter::spelledValue(const MarkupAttribute &attribute) const
{
    const QByteArray raw = bytesOf(attribute.raw);
    const qsizetype equals = raw.indexOf('=');
    if (equals < 0)
        return QByteArray();
    QByteArray value = trimmed(QByteArrayView(raw).sliced(equals + 1)).toByteArray();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.replace("&quot;", "\"");
}

const MarkupAttribute *attributeOf(const HeadItem &item, QByteArrayView name)
{
    for (const MarkupAttribute &attribute : item.attributes) {
        if (attribute.name == name)
            return &attribute;
    }
    return nullptr;
}

QByteArray HeadSorter::contentOf(const HeadItem &item) const
{
    const MarkupAttribute *content = attributeOf(item, "content");
    if (!content)
        return QByteArray();
    const QByteArray value = spelledValue(*content);
    return value.contains('\n') || value.contains('\r') ? value.simplified() : value;
}

void HeadSorter::carry(WizardLine line, const HeadItem &item, ExistingHead &head) const
{
    QList<QByteArray> &carried = head.carriedAttributes[line];
    for (const MarkupAttribute &attribute : item.attributes) {
        if (attribute.name != "name" && attribute.name != "http-equiv" &&
            attribute.name != "content")
            carried.append(bytesOf(attribute.raw));
    }
    if (carried.isEmpty())
        head.carriedAttributes.remove(line);
}

bool HeadSorter::take(std::optional<QByteArray> &answer, QByteArray value, WizardLine line,
                      const HeadItem &item, ExistingHead &head) const
{
    if (answer)
        return false; // a second one: kept, so that the preview shows it
    answer = std::move(value);
    carry(line, item, head);
    return true;
}

bool HeadSorter::takeMeta(const HeadItem &item, ExistingHead &head)
{
    PartialAnswers &answers = head.answers;
    if (const MarkupAttribute *charset = attributeOf(item, "charset")) {
        if (!head.charsetLabel)
            head.charsetLabel = trimmed(charset->value).toByteArray();
        return true;
    }
    const MarkupAttribute *content = attributeOf(item, "content");
    if (const MarkupAttribute *name = attributeOf(item, "name")) {
        const QByteArrayView kind = trimmed(name->value);
        if (equalsIgnoringAsciiCase(kind, "description"))
            return take(answers.description, contentOf(item), WizardLine::Description, item, head);
        if (equalsIgnoringAsciiCase(kind, "keywords"))
            return take(answers.keywords, contentOf(item), WizardLine::Keywords, item, head);
        if (equalsIgnoringAsciiCase(kind, "author"))
            return take(answers.author, contentOf(item), WizardLine::Author, item, head);
        if (equalsIgnoringAsciiCase(kind, "reply-to"))
            return take(answers.email, contentOf(item), WizardLine::ReplyTo, item, head);
        if (equalsIgnoringAsciiCase(kind, "robots")) {
            if (answers.robots || !content)
                return false;
            answers.robots = robotsChoice(content->value, head.moreRobotsDirectives);
            if (!answers.robots)
                return false; // says nothing the steps can show: kept as it stands
            carry(WizardLine::Robots, item, head);
            return true;
        }
        if (equalsIgnoringAsciiCase(kind, "generator")) {
            if (content && QByteArrayView(content->value).startsWith(ProgramName))
                m_wizardWrote = true;
            else if (content && !head.otherGenerator)
                head.otherGenerator = trimmed(content->value).toByteArray();
            return true;
        }
        return false;
    }
    if (const MarkupAttribute *httpEquiv = attributeOf(item, "http-equiv")) {
        const QByteArrayView kind = trimmed(httpEquiv->value);
        if (equalsIgnoringAsciiCase(kind, "refresh"))
            return take(answers.refresh, contentOf(item), WizardLine::Refresh, item, head);
        if (equalsIgnoringAsciiCase(kind, "pragma")) {
            if (m_pragmaSeen)
                return false;
            m_pragmaSeen = true;
            if (content && equalsIgnoringAsciiCase(trimmed(content->value), "no-cache"))
                answers.cachingAllowed = false;
            carry(WizardLine::Pragma, item, head);
            return true;
        }
        if (equalsIgnoringAsciiCase(kind, "cache-control") ||
            equalsIgnoringAsciiCase(kind, "expires")) {
            if (content && !head.cacheLinesAllowCaching)
                head.cacheLinesAllowCaching = cachingAllowedBy(kind, content->value);
            return false; // kept: the page's own line stays and shows
        }
        if (!equalsIgnoringAsciiCase(kind, "content-type"))
            return false;
        if (content && !head.mediaType) {
            head.mediaType = mediaTypeIn(content->value);
            if (!head.charsetLabel)
                head.charsetLabel = charsetLabelIn(content->value);
        }
        return true;
    }
    return false;
}

bool HeadSorter::takeReplaced(const HeadItem &item, ExistingHead &head)
{
    if (item.tagName == "title") {
        // The title's text as it stands between its tags, entities and all.
        if (head.answers.title) {
            head.emptyTitleFirst = head.emptyTitleFirst || head.answers.title->isEmpty();
            return false;
        }
        head.answers.title = bytesOf(item.content);
        carry(WizardLine::Title, item, head);
        return true;
    }
    return item.tagName == "meta" && takeMeta(item, head);
}

void HeadSorter::sort(const HeadLayout &layout, ExistingHead &head)
{
    using Kind = HeadItem::Kind;
    using Place = HeadItem::Place;
    head.htmlAttributes = spelledAttributes(htmlElementAttributes(layout));
    for (const HeadItem &item : layout.items) {
        if (item.kind != Kind::Whitespace)
            head.hasContent = true;
        switch (item.kind) {
        case Kind::Whitespace:
        case Kind::HtmlTag:
            break;
        case Kind::Ignored:
            ++head.droppedParts;
            break;
        case Kind::HeadTag:
            if (!m_headTagSeen && bytesOf(item.span).size() > 1 && bytesOf(item.span)[1] != '/') {
                m_headTagSeen = true;
                head.headAttributes = spelledAttributes(item.attributes);
            }
            break;
        case Kind::Doctype:
        case Kind::Comment:
            switch (item.place) {
            case Place::Document:
                head.inFrontOfHtml.append(keptBytesOf(item));
                break;
            case Place::HtmlBeforeHead:
                head.inFrontOfHead.append(keptBytesOf(item));
                break;
            case Place::Head:
                head.kept.append(keptBytesOf(item));
                break;
            case Place::HtmlAfterHead:
                head.afterHead.append(keptBytesOf(item));
                break;
            }
            break;
        case Kind::Element:
            if (takeReplaced(item, head))
                break;
            (item.open && (item.tagName == "script" || item.tagName == "template") ? head.openAtEnd
             : item.tagName == "base"                                              ? head.bases
                                                                                   : head.kept)
                .append(keptBytesOf(item));
            break;
        }
    }
    if (m_wizardWrote && !head.answers.cachingAllowed)
        head.answers.cachingAllowed = true;
    if (!head.inFrontOfHtml.isEmpty())
        head.xmlEncodingLabel = xmlEncodingIn(head.inFrontOfHtml.constFirst());
    const bool xmlDeclaration =
        !head.inFrontOfHtml.isEmpty() && head.inFrontOfHtml.constFirst().startsWith("<?xml");
    const bool xhtmlNamespace =
        std::any_of(layout.items.cbegin(), layout.items.cend(), [](const HeadItem &item) {
            const MarkupAttribute *xmlns =
                item.kind == HeadItem::Kind::HtmlTag ? attributeOf(item, "xmlns") : nullptr;
            return xmlns && trimmed(xmlns->value) == "http://www.w3.org/1999/xhtml";
        });
    head.saysXhtml =
        xmlDeclaration || xhtmlNamespace ||
        (head.mediaType && equalsIgnoringAsciiCase(*head.mediaType, "application/xhtml+xml"));
}

// The text a head is read from: its first bytes, up to the limit and the look-ahead, read once
// into `start`, so that its parts are sorted, and its checksum taken, from the very bytes its end
// was found in; past them, the page itself, or (UpToTheLimit) nothing, noted in `pastStart`.
ReadAt headSource(const QByteArray &start, qint64 startSize, const ReadAt &page,
                  HeadReading reading, bool &pastStart)
{
    return [&start, startSize, &page, reading, &pastStart](qint64 offset, char *buffer,
                                                           qint64 capacity) -> qint64 {
        if (offset < start.size()) {
            const qint64 size = qMin(capacity, start.size() - offset);
            std::memcpy(buffer, start.constData() + offset, size_t(size));
            return size;
        }
        if (start.size() < startSize)
            return 0; // the page ends within them
        if (reading == HeadReading::ToItsEnd)
            return page(offset, buffer, capacity);
        pastStart = true;
        errno = EFBIG;
        return -1;
    };
}

} // namespace

CharsetReading charsetReadingOf(const ExistingHead &head)
{
    CharsetReading reading;
    reading.declaredInHead = head.declaredEncoding;
    if (head.xmlEncodingLabel)
        reading.declaredByXml = encodingNameForLabel(*head.xmlEncodingLabel);
    return reading;
}

ExistingHead readExistingHead(const ReadAt &read, HeadReading reading, qint64 limit)
{
    ExistingHead head;
    const qint64 startSize = limit + HeadLookAhead;
    QByteArray start;
    if (!readPrefix(readerUpTo(read, startSize), startSize, start))
        return head; // a read failed
    bool pastStart = false;
    const HeadLayout layout =
        readHeadLayout(headSource(start, startSize, read, reading, pastStart), limit);
    // A reading that stopped short cannot tell where a head going on past it ends: a byte beyond
    // may make the last '<' a tag of the head.
    if (pastStart) {
        head.tooLarge = true;
        return head;
    }
    switch (layout.outcome) {
    case HeadLayout::Outcome::ReadFailed:
        return head;
    case HeadLayout::Outcome::TooLarge: {
        head.tooLarge = true;
        head.size = layout.cut;
        head.declaredEncoding = encodingDeclaredInHead(layout);
        // Read again for its checksum: the page's description makes sure it did not change
        // between the two readings.
        const std::optional<quint64> checksum = checksumOf(read, layout.cut);
        head.readToItsEnd = checksum.has_value();
        head.checksum = checksum.value_or(0);
        return head;
    }
    case HeadLayout::Outcome::Complete:
        break;
    }
    head.declaredEncoding = encodingDeclaredInHead(layout);
    start.truncate(layout.cut);
    head.size = layout.cut;
    head.readToItsEnd = true;
    head.checksum = checksumOf(readerOf(start)).value();
    HeadSorter(start).sort(layout, head);
    return head;
}

QString headTooLargeMessage()
{
    return QStringLiteral("Часть файла перед тегом <body> слишком велика для заголовка страницы "
                          "(больше %1 МБ) и не будет разобрана: при записи она будет заменена "
                          "целиком.")
        .arg(MaxHeadSize / (1024 * 1024));
}

} // namespace tovrell

// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/ExistingHead.h"

#include "Version.h"
#include "markup/ByteCursor.h"
#include "markup/HeadLayout.h"

namespace tovrell {

namespace {

bool equalsIgnoringCase(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArrayView trimmed(QByteArrayView text)
{
    while (!text.isEmpty() && isSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isSpace(text.back()))
        text.chop(1);
    return text;
}

// "index, nofollow", "NOINDEX,FOLLOW", "all", "none": the choice, or nothing for a value none
// of the four choices says.
std::optional<RobotsChoice> robotsChoice(QByteArrayView content)
{
    std::optional<bool> index, follow;
    const auto set = [](std::optional<bool> &what, bool value) {
        if (what && *what != value)
            return false;
        what = value;
        return true;
    };
    for (const QByteArray &word : content.toByteArray().toLower().replace(',', ' ').split(' ')) {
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
            known = false;
        if (!known)
            return std::nullopt;
    }
    if (!index || !follow)
        return std::nullopt;
    return RobotsChoice{*index, *follow};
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
    // A CONTENT value as the tag spells it, without its quotes, "&quot;" read back as '"'.
    QByteArray spelledValue(const MarkupAttribute &attribute) const;
    // True when the wizard writes this element itself; its answer is taken.
    bool takeReplaced(const HeadItem &item, PartialAnswers &answers);
    bool takeMeta(const HeadItem &item, PartialAnswers &answers);

    const QByteArray &m_bytes;
    bool m_wizardWrote = false; // the head names this program as its generator
    bool m_headTagSeen = false;
};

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

bool HeadSorter::takeMeta(const HeadItem &item, PartialAnswers &answers)
{
    if (attributeOf(item, "charset"))
        return true;
    const MarkupAttribute *content = attributeOf(item, "content");
    const auto take = [&](std::optional<QByteArray> &answer) {
        if (!answer && content)
            answer = spelledValue(*content);
    };
    if (const MarkupAttribute *name = attributeOf(item, "name")) {
        const QByteArrayView kind = trimmed(name->value);
        if (equalsIgnoringCase(kind, "description"))
            take(answers.description);
        else if (equalsIgnoringCase(kind, "keywords"))
            take(answers.keywords);
        else if (equalsIgnoringCase(kind, "author"))
            take(answers.author);
        else if (equalsIgnoringCase(kind, "reply-to"))
            take(answers.email);
        else if (equalsIgnoringCase(kind, "robots")) {
            if (!answers.robots && content)
                answers.robots = robotsChoice(content->value);
        } else if (equalsIgnoringCase(kind, "generator")) {
            if (content && QByteArrayView(content->value).startsWith(ProgramName))
                m_wizardWrote = true;
        } else {
            return false;
        }
        return true;
    }
    if (const MarkupAttribute *httpEquiv = attributeOf(item, "http-equiv")) {
        const QByteArrayView kind = trimmed(httpEquiv->value);
        if (equalsIgnoringCase(kind, "refresh"))
            take(answers.refresh);
        else if (equalsIgnoringCase(kind, "pragma")) {
            if (content && equalsIgnoringCase(trimmed(content->value), "no-cache"))
                answers.cachingAllowed = false;
        } else if (!equalsIgnoringCase(kind, "content-type"))
            return false;
        return true;
    }
    return false;
}

bool HeadSorter::takeReplaced(const HeadItem &item, PartialAnswers &answers)
{
    if (item.tagName == "title") {
        // The title's text as it stands between its tags, entities and all.
        if (!answers.title)
            answers.title = bytesOf(item.content);
        return true;
    }
    return item.tagName == "meta" && takeMeta(item, answers);
}

void HeadSorter::sort(const HeadLayout &layout, ExistingHead &head)
{
    using Kind = HeadItem::Kind;
    using Place = HeadItem::Place;
    head.htmlAttributes = spelledAttributes(htmlElementAttributes(layout));
    for (const HeadItem &item : layout.items) {
        switch (item.kind) {
        case Kind::Whitespace:
        case Kind::Ignored:
        case Kind::HtmlTag:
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
                head.inFrontOfHtml.append(bytesOf(item.span));
                break;
            case Place::HtmlBeforeHead:
                head.inFrontOfHead.append(bytesOf(item.span));
                break;
            case Place::Head:
                head.kept.append(bytesOf(item.span));
                break;
            case Place::HtmlAfterHead:
                head.afterHead.append(bytesOf(item.span));
                break;
            }
            break;
        case Kind::Element:
            if (takeReplaced(item, head.answers))
                break;
            (item.tagName == "base" ? head.bases : head.kept).append(bytesOf(item.span));
            break;
        }
    }
    if (m_wizardWrote && !head.answers.cachingAllowed)
        head.answers.cachingAllowed = true;
}

} // namespace

ExistingHead readExistingHead(const ReadAt &read, qint64 limit)
{
    ExistingHead head;
    // Read no further than the limit: a comment or script left open near the start would
    // otherwise be read to the page's end, and a head that long is replaced whole anyway.
    const HeadLayout layout = readHeadLayout(readerUpTo(read, limit + 1), limit);
    switch (layout.outcome) {
    case HeadLayout::Outcome::ReadFailed:
        return head;
    case HeadLayout::Outcome::TooLarge:
        head.tooLarge = true;
        head.size = layout.cut;
        return head;
    case HeadLayout::Outcome::Complete:
        break;
    }
    QByteArray bytes;
    if (!readPrefix(read, layout.cut, bytes))
        return head; // a read failed
    head.size = layout.cut;
    HeadSorter(bytes).sort(layout, head);
    return head;
}

} // namespace tovrell

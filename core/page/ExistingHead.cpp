// SPDX-License-Identifier: GPL-3.0-or-later
#include "page/ExistingHead.h"

#include "Version.h"
#include "markup/BodyTag.h"

#include <gumbo.h>
#include <memory>

namespace tovrell {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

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

// A range of the head's bytes.
struct Span
{
    qsizetype begin = -1;
    qsizetype end = -1;
    bool isEmpty() const { return begin < 0 || end <= begin; }
};

// The parse of one head, with the byte ranges of its nodes in the source.
class HeadParse
{
public:
    explicit HeadParse(const QByteArray &bytes)
        : m_bytes(bytes),
          m_output(gumbo_parse_with_options(&kGumboDefaultOptions, bytes.constData(),
                                            size_t(bytes.size())),
                   [](GumboOutput *output) { gumbo_destroy_output(&kGumboDefaultOptions, output); })
    {
    }

    ExistingHead sort();

private:
    qsizetype offsetOf(const char *data) const { return data - m_bytes.constData(); }
    Span spanOf(const GumboNode *node) const;
    QByteArrayView bytesOf(const Span &span) const
    {
        return QByteArrayView(m_bytes).sliced(span.begin, span.end - span.begin);
    }
    // Sorts the children of a node that holds what stands at the top of a head.
    void sortChildren(const GumboNode *parent, ExistingHead &head);
    void sortNode(const GumboNode *node, ExistingHead &head);
    // True when the wizard writes this element itself; its answer is taken.
    bool takeReplaced(const GumboNode *node, PartialAnswers &answers) const;
    std::optional<QByteArray> doctypeIn(qsizetype from, qsizetype to) const;
    QByteArray doctype() const;

    const QByteArray &m_bytes;
    std::unique_ptr<GumboOutput, void (*)(GumboOutput *)> m_output;
    bool m_htmlSeen = false;
    mutable bool m_wizardWrote = false; // the head names this program as its generator
};

Span HeadParse::spanOf(const GumboNode *node) const
{
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) {
        const GumboStringPiece &text = node->v.text.original_text;
        return {offsetOf(text.data), offsetOf(text.data) + qsizetype(text.length)};
    }
    const GumboElement &element = node->v.element;
    Span span;
    if (element.original_tag.length > 0)
        span = {offsetOf(element.original_tag.data),
                offsetOf(element.original_tag.data) + qsizetype(element.original_tag.length)};
    // A child the parser moved elsewhere (into a table, say) stays inside its element's range.
    for (unsigned i = 0; i < element.children.length; ++i) {
        const Span child = spanOf(static_cast<const GumboNode *>(element.children.data[i]));
        if (child.isEmpty())
            continue;
        span.begin = span.begin < 0 ? child.begin : qMin(span.begin, child.begin);
        span.end = qMax(span.end, child.end);
    }
    if (element.original_end_tag.length > 0)
        span.end =
            offsetOf(element.original_end_tag.data) + qsizetype(element.original_end_tag.length);
    return span;
}

QByteArray valueOf(const GumboAttribute &attribute)
{
    QByteArray value(attribute.original_value.data, qsizetype(attribute.original_value.length));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value.replace("&quot;", "\"");
}

const GumboAttribute *attributeOf(const GumboElement &element, const char *name)
{
    return gumbo_get_attribute(&element.attributes, name);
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

bool HeadParse::takeReplaced(const GumboNode *node, PartialAnswers &answers) const
{
    const GumboElement &element = node->v.element;
    if (element.tag == GUMBO_TAG_TITLE) {
        // The title's text as it stands between its tags, entities and all.
        if (!answers.title && element.original_tag.length > 0) {
            const qsizetype textBegin =
                offsetOf(element.original_tag.data) + qsizetype(element.original_tag.length);
            const qsizetype textEnd = element.original_end_tag.length > 0
                                          ? offsetOf(element.original_end_tag.data)
                                          : qMax(textBegin, spanOf(node).end);
            answers.title = m_bytes.mid(textBegin, textEnd - textBegin);
        }
        return true;
    }
    if (element.tag != GUMBO_TAG_META)
        return false;
    if (attributeOf(element, "charset"))
        return true;
    const GumboAttribute *content = attributeOf(element, "content");
    const auto take = [&](std::optional<QByteArray> &answer) {
        if (!answer && content)
            answer = valueOf(*content);
    };
    if (const GumboAttribute *name = attributeOf(element, "name")) {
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
    if (const GumboAttribute *httpEquiv = attributeOf(element, "http-equiv")) {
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

void HeadParse::sortNode(const GumboNode *node, ExistingHead &head)
{
    if (node->type == GUMBO_NODE_WHITESPACE)
        return;
    if (node->type == GUMBO_NODE_ELEMENT) {
        const GumboElement &element = node->v.element;
        if (element.tag == GUMBO_TAG_HTML || element.tag == GUMBO_TAG_HEAD ||
            element.tag == GUMBO_TAG_BODY) {
            if (element.tag == GUMBO_TAG_HTML && element.original_tag.length > 0 && !m_htmlSeen) {
                m_htmlSeen = true;
                // "<html" and its name, then the attributes as they stand, without the '>'.
                QByteArrayView tag(element.original_tag.data,
                                   qsizetype(element.original_tag.length));
                tag = tag.sliced(5).chopped(tag.endsWith('>') ? 1 : 0);
                head.htmlAttributes = tag.toByteArray();
            }
            sortChildren(node, head);
            return;
        }
        if (takeReplaced(node, head.answers))
            return;
    }
    const Span span = spanOf(node);
    if (span.isEmpty())
        return;
    const QByteArrayView bytes =
        node->type == GUMBO_NODE_TEXT ? trimmed(bytesOf(span)) : bytesOf(span);
    if (!bytes.isEmpty())
        head.kept.append(bytes.toByteArray());
}

void HeadParse::sortChildren(const GumboNode *parent, ExistingHead &head)
{
    const GumboVector &children = parent->type == GUMBO_NODE_DOCUMENT ? parent->v.document.children
                                                                      : parent->v.element.children;
    for (unsigned i = 0; i < children.length; ++i)
        sortNode(static_cast<const GumboNode *>(children.data[i]), head);
}

std::optional<QByteArray> HeadParse::doctypeIn(qsizetype from, qsizetype to) const
{
    const QByteArrayView gap = QByteArrayView(m_bytes).sliced(from, qMax<qsizetype>(to - from, 0));
    const qsizetype at = gap.toByteArray().toLower().indexOf("<!doctype");
    if (at < 0)
        return std::nullopt;
    const qsizetype close = gap.indexOf('>', at);
    return gap.sliced(at, (close < 0 ? gap.size() : close + 1) - at).toByteArray();
}

// The declaration stands at the document's top, in front of its first element, outside the
// comments there.
QByteArray HeadParse::doctype() const
{
    const GumboDocument &document = m_output->document->v.document;
    if (!document.has_doctype)
        return {};
    qsizetype from = 0;
    for (unsigned i = 0; i < document.children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(document.children.data[i]);
        const Span span = spanOf(child);
        if (span.isEmpty())
            continue;
        if (const std::optional<QByteArray> found = doctypeIn(from, span.begin))
            return *found;
        if (child->type == GUMBO_NODE_ELEMENT)
            return {};
        from = span.end;
    }
    return doctypeIn(from, m_bytes.size()).value_or(QByteArray());
}

ExistingHead HeadParse::sort()
{
    ExistingHead head;
    head.doctype = doctype();
    sortChildren(m_output->document, head);
    if (m_wizardWrote && !head.answers.cachingAllowed)
        head.answers.cachingAllowed = true;
    return head;
}

} // namespace

ExistingHead readExistingHead(const ReadAt &read, qint64 limit)
{
    ExistingHead head;
    const BodyTagSearch body = findBodyTag(read, limit);
    switch (body.outcome) {
    case BodyTagSearch::Outcome::Found:
        break;
    case BodyTagSearch::Outcome::NotFound: // Apply keeps the whole page: no head to replace
    case BodyTagSearch::Outcome::ReadFailed:
        return head;
    case BodyTagSearch::Outcome::PastLimit:
        head.tooLarge = true;
        head.size = limit;
        return head;
    }
    QByteArray bytes;
    if (!readPrefix(read, body.offset, bytes))
        return head; // a read failed
    head = HeadParse(bytes).sort();
    head.size = body.offset;
    return head;
}

} // namespace tovrell

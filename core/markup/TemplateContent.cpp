// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/TemplateContent.h"

#include <QList>
#include <algorithm>
#include <array>
#include <string_view>

namespace tovrell {

namespace {

// Elements open inside a template, the template first. Deeper nesting is counted, not followed:
// past the cap an end tag closes one uncounted element whatever its name, and the namespace is
// taken to be the deepest followed element's. Templates are counted exactly, so the content
// still ends at its own `</template>` for any markup that does not break out of foreign content
// beyond the cap.
constexpr qsizetype DepthCap = 256;

// Which namespace an open element is in. Any value but Html on the current element makes read()
// allow CDATA sections, and makes startTag() apply the foreign-content rules unless the element's
// flags say otherwise.
enum class Namespace
{
    Html,
    Svg,
    MathMl,
};

// One entry of the reader's stack of open elements. Entries pushed as {name} are HTML with all
// three flags false. Only foreignElement() sets the flags, and isSpecial() counts a foreign
// element as special exactly when one of them is set.
struct OpenElement
{
    QByteArray name;
    Namespace space = Namespace::Html;
    bool htmlIntegration = false; // its content is HTML: svg foreignObject, desc, title, ...
    bool mathText = false;        // math mi, mo, mn, ms, mtext: HTML start tags inside
    // Set for every MathML annotation-xml, whatever its encoding. foreignRulesFor() uses it to
    // give an <svg> start tag inside the HTML rules; HTML integration needs the encoding check in
    // foreignElement().
    bool annotationXml = false;
};

// Exact, case-sensitive byte comparison against each listed name in turn. Every list in this file
// is in lower case, so only a lower-case name can match.
bool isOneOf(const QByteArray &name, std::initializer_list<std::string_view> names)
{
    const std::string_view view(name.constData(), size_t(name.size()));
    return std::find(names.begin(), names.end(), view) != names.end();
}

// Looks at attribute names only, so an attribute with an empty value still counts: <font size>
// breaks out just as <font size=3> does.
bool hasAttribute(const MarkupToken &tag, std::string_view name)
{
    return std::any_of(tag.attributes.begin(), tag.attributes.end(), [&](const auto &attribute) {
        return std::string_view(attribute.name.constData(), size_t(attribute.name.size())) == name;
    });
}

// HTML start tags that leave foreign content.
bool breaksOut(const MarkupToken &tag)
{
    // A bare <font>, or one with only other attributes, stays in foreign content and is pushed as
    // an element of the current foreign namespace.
    if (tag.name == "font")
        return hasAttribute(tag, "color") || hasAttribute(tag, "face") || hasAttribute(tag, "size");
    return isOneOf(tag.name,
                   {"b",       "big",   "blockquote", "body",   "br",     "center", "code", "dd",
                    "div",     "dl",    "dt",         "em",     "embed",  "h1",     "h2",   "h3",
                    "h4",      "h5",    "h6",         "head",   "hr",     "i",      "img",  "li",
                    "listing", "menu",  "meta",       "nobr",   "ol",     "p",      "pre",  "ruby",
                    "s",       "small", "span",       "strong", "strike", "sub",    "sup",  "table",
                    "tt",      "u",     "ul",         "var"});
}

// HTML elements with no end tag, never left open.
bool isVoid(const QByteArray &name)
{
    return isOneOf(name, {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame",
                          "hr", "image", "img", "input", "keygen", "link", "meta", "param",
                          "source", "track", "wbr"});
}

// The standard's "special" elements: an end tag of another name does not close what is open
// inside them.
bool isSpecial(const OpenElement &element)
{
    // Among foreign elements only the integration points and annotation-xml are special. Any other
    // svg or math element is passed over by the end-tag search in htmlEndTag().
    if (element.space != Namespace::Html)
        return element.htmlIntegration || element.mathText || element.annotationXml;
    return isOneOf(
        element.name,
        {"address", "applet",     "area",     "article",    "aside",     "base",     "basefont",
         "bgsound", "blockquote", "body",     "br",         "button",    "caption",  "center",
         "col",     "colgroup",   "dd",       "details",    "dir",       "div",      "dl",
         "dt",      "embed",      "fieldset", "figcaption", "figure",    "footer",   "form",
         "frame",   "frameset",   "h1",       "h2",         "h3",        "h4",       "h5",
         "h6",      "head",       "header",   "hgroup",     "hr",        "html",     "iframe",
         "img",     "input",      "keygen",   "li",         "link",      "listing",  "main",
         "marquee", "menu",       "meta",     "nav",        "noembed",   "noframes", "noscript",
         "object",  "ol",         "p",        "param",      "plaintext", "pre",      "script",
         "search",  "section",    "select",   "source",     "style",     "summary",  "table",
         "tbody",   "td",         "template", "textarea",   "tfoot",     "th",       "thead",
         "title",   "tr",         "track",    "ul",         "wbr",       "xmp"});
}

OpenElement foreignElement(const MarkupToken &tag, Namespace space)
{
    // The namespace comes from the caller, and startTag() passes the current one. So an <svg>
    // start tag in MathML foreign content, outside annotation-xml, is pushed as a MathML element
    // named svg.
    OpenElement element{tag.name, space};
    if (space == Namespace::Svg) {
        element.htmlIntegration = isOneOf(tag.name, {"foreignobject", "desc", "title"});
    } else {
        element.mathText = isOneOf(tag.name, {"mi", "mo", "mn", "ms", "mtext"});
        element.annotationXml = tag.name == "annotation-xml";
        // Each encoding attribute overwrites the result of the one before, so with several the
        // last decides. The comparison ignores case: Text/HTML matches too.
        for (const MarkupAttribute &attribute : tag.attributes) {
            if (element.annotationXml && attribute.name == "encoding") {
                const QByteArray encoding = attribute.value.toLower();
                element.htmlIntegration =
                    encoding == "text/html" || encoding == "application/xhtml+xml";
            }
        }
    }
    return element;
}

// Follows a template's content with a stack of open elements whose entry at index 0 is the
// template being read. The loops in endTag() and htmlEndTag() stop above index 0, so only a
// matching </template> can pop it, and that ends read().
class TemplateReader
{
public:
    explicit TemplateReader(MarkupTokeniser &tokens) : m_tokens(tokens)
    {
        m_open.append({"template"});
    }

    TemplateEnd read();

private:
    // Needs a non-empty stack. The only call that empties it, popTo(0), is followed by read()
    // returning.
    const OpenElement &current() const { return m_open.constLast(); }
    bool foreignRulesFor(const MarkupToken &startTag) const;
    void startTag(const MarkupToken &tag);
    void htmlStartTag(const MarkupToken &tag);
    // Each returns true when the tag closed the template being read.
    bool endTag(const MarkupToken &tag);
    bool htmlEndTag(const MarkupToken &tag);
    void push(OpenElement element);
    void popTo(qsizetype index) { m_open.resize(index); }

    MarkupTokeniser &m_tokens;
    QList<OpenElement> m_open;
    qsizetype m_uncounted = 0;          // elements open past the cap
    qsizetype m_uncountedTemplates = 0; // of which templates
    bool m_pastDepthCap = false;
};

// CDATA permission is set again before every token, because the tags handled here change the
// current element. At the page's end both offsets are the end-of-file token's begin. At the
// closing </template>, the content ends where that tag begins and the whole ends past it. Text,
// comments and other tokens change nothing.
TemplateEnd TemplateReader::read()
{
    for (;;) {
        m_tokens.setCdataAllowed(current().space != Namespace::Html);
        const MarkupToken token = m_tokens.next();
        switch (token.kind) {
        case MarkupToken::Kind::EndOfFile:
            return {{token.span.begin, token.span.begin}, m_pastDepthCap};
        case MarkupToken::Kind::StartTag:
            startTag(token);
            break;
        case MarkupToken::Kind::EndTag:
            if (endTag(token))
                return {{token.span.begin, token.span.end}, m_pastDepthCap};
            break;
        default:
            break;
        }
    }
}

// Example: with <math><mi> current, <mglyph> takes the foreign rules while <div> takes the HTML
// ones. Under an annotation-xml that is no HTML integration point, only <svg> takes the HTML
// rules; under one that is, every start tag does.
bool TemplateReader::foreignRulesFor(const MarkupToken &startTag) const
{
    const OpenElement &node = current();
    if (node.space == Namespace::Html || node.htmlIntegration)
        return false;
    if (node.mathText && startTag.name != "mglyph" && startTag.name != "malignmark")
        return false;
    return !(node.annotationXml && startTag.name == "svg");
}

void TemplateReader::startTag(const MarkupToken &tag)
{
    if (!foreignRulesFor(tag)) {
        htmlStartTag(tag);
    } else if (breaksOut(tag)) {
        // Pops foreign elements until an HTML element, an HTML integration point or a MathML text
        // element is current, never popping the template at index 0. Then the tag is handled as
        // HTML.
        while (m_open.size() > 1 && current().space != Namespace::Html &&
               !current().htmlIntegration && !current().mathText)
            m_open.removeLast();
        htmlStartTag(tag);
    } else if (!tag.selfClosing) {
        push(foreignElement(tag, current().space));
    }
}

void TemplateReader::htmlStartTag(const MarkupToken &tag)
{
    // The tokeniser consumes such an element's text and its end tag here, so nothing is pushed:
    // <textarea><template></textarea> opens no template.
    const ElementText text = elementTextOf(tag.name);
    if (text != ElementText::Markup) {
        m_tokens.readElementText(text, tag.name);
    } else if (tag.name == "svg" || tag.name == "math") {
        if (!tag.selfClosing)
            push(foreignElement(tag, tag.name == "svg" ? Namespace::Svg : Namespace::MathMl));
    } else if (tag.name == "template") {
        push({tag.name});
    } else if (!isVoid(tag.name) && !isOneOf(tag.name, {"html", "body", "frameset", "head"})) {
        push({tag.name});
    }
}

bool TemplateReader::endTag(const MarkupToken &tag)
{
    // Past the cap, every end tag but </template> closes one uncounted element, whatever its name
    // or namespace.
    if (m_uncounted > 0 && tag.name != "template") {
        --m_uncounted;
        return false;
    }
    if (current().space == Namespace::Html)
        return htmlEndTag(tag);
    // Foreign content: the end tag closes the nearest foreign element of its name above the
    // first HTML one, or is left to the HTML rules.
    for (qsizetype i = m_open.size() - 1; i > 0; --i) {
        if (m_open[i].name == tag.name) {
            popTo(i);
            return false;
        }
        if (m_open[i - 1].space == Namespace::Html)
            return htmlEndTag(tag);
    }
    return false;
}

bool TemplateReader::htmlEndTag(const MarkupToken &tag)
{
    // A </template> first closes templates counted past the cap. Otherwise it closes the nearest
    // HTML template and everything above it, including every uncounted element, which is why
    // m_uncounted is cleared. Only a match at index 0 ends the content, and a foreign element
    // named template is passed over.
    if (tag.name == "template") {
        if (m_uncountedTemplates > 0) {
            --m_uncountedTemplates;
            return false;
        }
        m_uncounted = 0;
        for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
            if (m_open[i].space == Namespace::Html && m_open[i].name == "template") {
                popTo(i);
                return i == 0;
            }
        }
        return false;
    }
    // Example: with template, div, span open, </div> pops span and div. With template, table, b
    // open, </div> passes b, meets the special table and is ignored.
    for (qsizetype i = m_open.size() - 1; i > 0; --i) {
        if (m_open[i].space == Namespace::Html && m_open[i].name == tag.name) {
            popTo(i);
            return false;
        }
        if (isSpecial(m_open[i]))
            return false;
    }
    return false;
}

void TemplateReader::push(OpenElement element)
{
    // The cap counts the template at index 0, so at most 255 elements inside it are followed.
    if (m_open.size() < DepthCap) {
        m_open.append(std::move(element));
        return;
    }
    m_pastDepthCap = true;
    ++m_uncounted;
    // Uncounted templates are counted apart, so their </template> closes them and not a followed
    // template.
    if (element.space == Namespace::Html && element.name == "template")
        ++m_uncountedTemplates;
}

} // namespace

// Each call starts a fresh stack holding only the template. The tokeniser must be just past that
// template's start tag, and nested templates are read within this same call.
TemplateEnd readTemplateContent(MarkupTokeniser &tokens)
{
    return TemplateReader(tokens).read();
}

} // namespace tovrell

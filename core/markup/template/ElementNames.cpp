// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/template/ElementNames.h"

#include <QByteArray>
#include <QHash>
#include <array>
#include <initializer_list>

namespace tovrell::treebuilder {

namespace {

// Linear scan. The lists are short, and htmlFlags() runs only while elementFlags() builds its
// table on first use.
bool isOneOf(Tag tag, std::initializer_list<Tag> tags)
{
    for (const Tag one : tags) {
        if (one == tag)
            return true;
    }
    return false;
}

// Adds up one HTML element's flags from independent lists, so a tag can gather many. Example:
// Tag::Table gets Special, EndsListItemSearch, DefaultScopeEdge, ListItemScopeEdge,
// ButtonScopeEdge, TableScopeEdge and SetsInsertionMode. Tag::Other is in no list and gets 0.
quint16 htmlFlags(Tag tag)
{
    quint16 flags = 0;
    // A tag outside this list is never Special, and so it never gets EndsListItemSearch either.
    if (isOneOf(tag,
                {Tag::Address,   Tag::Applet,   Tag::Area,     Tag::Article,    Tag::Aside,
                 Tag::Base,      Tag::Basefont, Tag::Bgsound,  Tag::Blockquote, Tag::Body,
                 Tag::Br,        Tag::Button,   Tag::Caption,  Tag::Center,     Tag::Col,
                 Tag::Colgroup,  Tag::Dd,       Tag::Details,  Tag::Dir,        Tag::Div,
                 Tag::Dl,        Tag::Dt,       Tag::Embed,    Tag::Fieldset,   Tag::Figcaption,
                 Tag::Figure,    Tag::Footer,   Tag::Form,     Tag::Frame,      Tag::Frameset,
                 Tag::H1,        Tag::H2,       Tag::H3,       Tag::H4,         Tag::H5,
                 Tag::H6,        Tag::Head,     Tag::Header,   Tag::Hgroup,     Tag::Hr,
                 Tag::Html,      Tag::Iframe,   Tag::Img,      Tag::Input,      Tag::Keygen,
                 Tag::Li,        Tag::Link,     Tag::Listing,  Tag::Main,       Tag::Marquee,
                 Tag::Menu,      Tag::Meta,     Tag::Nav,      Tag::Noembed,    Tag::Noframes,
                 Tag::Noscript,  Tag::Object,   Tag::Ol,       Tag::P,          Tag::Param,
                 Tag::Plaintext, Tag::Pre,      Tag::Script,   Tag::Search,     Tag::Section,
                 Tag::Select,    Tag::Source,   Tag::Style,    Tag::Summary,    Tag::Table,
                 Tag::Tbody,     Tag::Td,       Tag::Template, Tag::Textarea,   Tag::Tfoot,
                 Tag::Th,        Tag::Thead,    Tag::Title,    Tag::Tr,         Tag::Track,
                 Tag::Ul,        Tag::Wbr,      Tag::Xmp}))
        flags |= Special;
    // EndsListItemSearch is Special minus address, div and p, so those three are passed over
    // wherever the flag is tested. Example: Tag::P ends with Special, ImpliedEndTag and
    // ThoroughlyImpliedEndTag, but not EndsListItemSearch.
    if ((flags & Special) && !isOneOf(tag, {Tag::Address, Tag::Div, Tag::P}))
        flags |= EndsListItemSearch;
    // These ten get the default, list item and button edges together, so each ends all three
    // scopes. Html, table and template among them also get the table edge below.
    if (isOneOf(tag, {Tag::Applet, Tag::Caption, Tag::Html, Tag::Marquee, Tag::Object, Tag::Select,
                      Tag::Table, Tag::Td, Tag::Template, Tag::Th}))
        flags |= DefaultScopeEdge | ListItemScopeEdge | ButtonScopeEdge;
    // The list item edges are the ten above plus ol and ul.
    if (isOneOf(tag, {Tag::Ol, Tag::Ul}))
        flags |= ListItemScopeEdge;
    // Likewise, the button edges are the ten plus button itself.
    if (tag == Tag::Button)
        flags |= ButtonScopeEdge;
    // Only these three names end table scope.
    if (isOneOf(tag, {Tag::Html, Tag::Table, Tag::Template}))
        flags |= TableScopeEdge;
    // The flag goes to exactly these fourteen names, and every other HTML tag lacks it.
    if (isOneOf(tag, {Tag::Td, Tag::Th, Tag::Tr, Tag::Tbody, Tag::Thead, Tag::Tfoot, Tag::Caption,
                      Tag::Colgroup, Tag::Table, Tag::Template, Tag::Head, Tag::Body, Tag::Frameset,
                      Tag::Html}))
        flags |= SetsInsertionMode;
    // These ten get both implied-end-tag flags, so a test for either flag passes on them.
    if (isOneOf(tag, {Tag::Dd, Tag::Dt, Tag::Li, Tag::Optgroup, Tag::Option, Tag::P, Tag::Rb,
                      Tag::Rp, Tag::Rt, Tag::Rtc}))
        flags |= ImpliedEndTag | ThoroughlyImpliedEndTag;
    // The table parts get only the thorough flag: a test for ImpliedEndTag fails on them while one
    // for ThoroughlyImpliedEndTag passes. Example: Tag::Tr ends with Special, EndsListItemSearch,
    // SetsInsertionMode and ThoroughlyImpliedEndTag.
    if (isOneOf(tag, {Tag::Caption, Tag::Colgroup, Tag::Tbody, Tag::Td, Tag::Tfoot, Tag::Th,
                      Tag::Thead, Tag::Tr}))
        flags |= ThoroughlyImpliedEndTag;
    return flags;
}

// MathML's and SVG's elements that hold HTML are special and end every scope but the table's.
constexpr quint16 ForeignEdge =
    Special | EndsListItemSearch | DefaultScopeEdge | ListItemScopeEdge | ButtonScopeEdge;

} // namespace

// Maps a name to its Tag by exact bytes. The keys are all lower case, so DIV, or any name not in
// the table, gives Tag::Other. The table is built once, on the first call, and is only read after
// that.
Tag tagNamed(const QByteArray &name)
{
    static const QHash<QByteArray, Tag> tags = {{"a", Tag::A},
                                                {"address", Tag::Address},
                                                {"annotation-xml", Tag::AnnotationXml},
                                                {"applet", Tag::Applet},
                                                {"area", Tag::Area},
                                                {"article", Tag::Article},
                                                {"aside", Tag::Aside},
                                                {"b", Tag::B},
                                                {"base", Tag::Base},
                                                {"basefont", Tag::Basefont},
                                                {"bgsound", Tag::Bgsound},
                                                {"big", Tag::Big},
                                                {"blockquote", Tag::Blockquote},
                                                {"body", Tag::Body},
                                                {"br", Tag::Br},
                                                {"button", Tag::Button},
                                                {"caption", Tag::Caption},
                                                {"center", Tag::Center},
                                                {"code", Tag::Code},
                                                {"col", Tag::Col},
                                                {"colgroup", Tag::Colgroup},
                                                {"dd", Tag::Dd},
                                                {"desc", Tag::Desc},
                                                {"details", Tag::Details},
                                                {"dialog", Tag::Dialog},
                                                {"dir", Tag::Dir},
                                                {"div", Tag::Div},
                                                {"dl", Tag::Dl},
                                                {"dt", Tag::Dt},
                                                {"em", Tag::Em},
                                                {"embed", Tag::Embed},
                                                {"fieldset", Tag::Fieldset},
                                                {"figcaption", Tag::Figcaption},
                                                {"figure", Tag::Figure},
                                                {"font", Tag::Font},
                                                {"footer", Tag::Footer},
                                                {"foreignobject", Tag::ForeignObject},
                                                {"form", Tag::Form},
                                                {"frame", Tag::Frame},
                                                {"frameset", Tag::Frameset},
                                                {"h1", Tag::H1},
                                                {"h2", Tag::H2},
                                                {"h3", Tag::H3},
                                                {"h4", Tag::H4},
                                                {"h5", Tag::H5},
                                                {"h6", Tag::H6},
                                                {"head", Tag::Head},
                                                {"header", Tag::Header},
                                                {"hgroup", Tag::Hgroup},
                                                {"hr", Tag::Hr},
                                                {"html", Tag::Html},
                                                {"i", Tag::I},
                                                {"iframe", Tag::Iframe},
                                                {"image", Tag::Image},
                                                {"img", Tag::Img},
                                                {"input", Tag::Input},
                                                {"keygen", Tag::Keygen},
                                                {"li", Tag::Li},
                                                {"link", Tag::Link},
                                                {"listing", Tag::Listing},
                                                {"main", Tag::Main},
                                                {"malignmark", Tag::Malignmark},
                                                {"marquee", Tag::Marquee},
                                                {"math", Tag::Math},
                                                {"menu", Tag::Menu},
                                                {"meta", Tag::Meta},
                                                {"mglyph", Tag::Mglyph},
                                                {"mi", Tag::Mi},
                                                {"mn", Tag::Mn},
                                                {"mo", Tag::Mo},
                                                {"ms", Tag::Ms},
                                                {"mtext", Tag::Mtext},
                                                {"nav", Tag::Nav},
                                                {"nobr", Tag::Nobr},
                                                {"noembed", Tag::Noembed},
                                                {"noframes", Tag::Noframes},
                                                {"noscript", Tag::Noscript},
                                                {"object", Tag::Object},
                                                {"ol", Tag::Ol},
                                                {"optgroup", Tag::Optgroup},
                                                {"option", Tag::Option},
                                                {"p", Tag::P},
                                                {"param", Tag::Param},
                                                {"plaintext", Tag::Plaintext},
                                                {"pre", Tag::Pre},
                                                {"rb", Tag::Rb},
                                                {"rp", Tag::Rp},
                                                {"rt", Tag::Rt},
                                                {"rtc", Tag::Rtc},
                                                {"ruby", Tag::Ruby},
                                                {"s", Tag::S},
                                                {"script", Tag::Script},
                                                {"search", Tag::Search},
                                                {"section", Tag::Section},
                                                {"select", Tag::Select},
                                                {"small", Tag::Small},
                                                {"source", Tag::Source},
                                                {"span", Tag::Span},
                                                {"strike", Tag::Strike},
                                                {"strong", Tag::Strong},
                                                {"style", Tag::Style},
                                                {"sub", Tag::Sub},
                                                {"summary", Tag::Summary},
                                                {"sup", Tag::Sup},
                                                {"svg", Tag::Svg},
                                                {"table", Tag::Table},
                                                {"tbody", Tag::Tbody},
                                                {"td", Tag::Td},
                                                {"template", Tag::Template},
                                                {"textarea", Tag::Textarea},
                                                {"tfoot", Tag::Tfoot},
                                                {"th", Tag::Th},
                                                {"thead", Tag::Thead},
                                                {"title", Tag::Title},
                                                {"tr", Tag::Tr},
                                                {"track", Tag::Track},
                                                {"tt", Tag::Tt},
                                                {"u", Tag::U},
                                                {"ul", Tag::Ul},
                                                {"var", Tag::Var},
                                                {"wbr", Tag::Wbr},
                                                {"xmp", Tag::Xmp}};
    // value() with a default does not insert, so unknown names leave the table as it was.
    return tags.value(name, Tag::Other);
}

// htmlEncoding is read only for a MathML annotation-xml and changes nothing anywhere else. A name
// shared across namespaces gets different flags by namespace. An HTML title is Special with
// EndsListItemSearch, while an svg title gets the foreign edge and HtmlIntegrationPoint.
quint16 elementFlags(Tag tag, Namespace space, bool htmlEncoding)
{
    // Worked out once for every name: an element is pushed for nearly every start tag.
    static const std::array<quint16, size_t(Tag::Count)> htmlElementFlags = [] {
        // Value-initialised, so a tag that htmlFlags() gives nothing keeps 0.
        std::array<quint16, size_t(Tag::Count)> flags{};
        // Each slot is indexed by the Tag's numeric value, from 0 to below Tag::Count, the same
        // index the Html case reads with size_t(tag). A tag passed in must therefore be below
        // Tag::Count.
        for (size_t tag = 0; tag < flags.size(); ++tag)
            flags[tag] = htmlFlags(Tag(tag));
        return flags;
    }();
    switch (space) {
    case Namespace::Html:
        // One array read per call, with no list scan.
        return htmlElementFlags[size_t(tag)];
    case Namespace::MathMl:
        // Example: a MathML mi gets Special, EndsListItemSearch, the default, list item and button
        // edges and MathMlTextIntegrationPoint. It gets no TableScopeEdge, so it does not end
        // table scope.
        if (isOneOf(tag, {Tag::Mi, Tag::Mo, Tag::Mn, Tag::Ms, Tag::Mtext}))
            return ForeignEdge | MathMlTextIntegrationPoint;
        // annotation-xml is an edge whatever its encoding. HtmlIntegrationPoint is added only when
        // htmlEncoding is true.
        if (tag == Tag::AnnotationXml)
            return ForeignEdge | MathMlAnnotationXml | (htmlEncoding ? HtmlIntegrationPoint : 0);
        // Every other MathML element, math itself included, has no flags: it ends no scope and is
        // not special.
        return 0;
    case Namespace::Svg:
        // svg's foreignObject, desc and title get the same foreign edge plus HtmlIntegrationPoint.
        // The two MathML-only bits are never set for svg.
        if (isOneOf(tag, {Tag::ForeignObject, Tag::Desc, Tag::Title}))
            return ForeignEdge | HtmlIntegrationPoint;
        // svg itself, and every svg element not listed above, gets 0.
        return 0;
    }
    // Reached only with a Namespace value outside its three enumerators; it keeps every path
    // returning a value.
    return 0;
}

// Looks at the Tag alone, not at the namespace or the attributes. Fourteen tags are formatting,
// and every other one, Tag::Other included, is not.
bool isFormatting(Tag tag)
{
    switch (tag) {
    case Tag::A:
    case Tag::B:
    case Tag::Big:
    case Tag::Code:
    case Tag::Em:
    case Tag::Font:
    case Tag::I:
    case Tag::Nobr:
    case Tag::S:
    case Tag::Small:
    case Tag::Strike:
    case Tag::Strong:
    case Tag::Tt:
    case Tag::U:
        return true;
    default:
        return false;
    }
}

} // namespace tovrell::treebuilder

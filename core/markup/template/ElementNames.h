// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace tovrell::treebuilder {

// The element names the tree builder's rules name; every other name is Tag::Other. Lower case,
// as the tokeniser gives names: SVG's foreignObject is "foreignobject".
enum class Tag : quint16
{
    Other,
    A,
    Address,
    AnnotationXml,
    Applet,
    Area,
    Article,
    Aside,
    B,
    Base,
    Basefont,
    Bgsound,
    Big,
    Blockquote,
    Body,
    Br,
    Button,
    Caption,
    Center,
    Code,
    Col,
    Colgroup,
    Dd,
    Desc,
    Details,
    Dialog,
    Dir,
    Div,
    Dl,
    Dt,
    Em,
    Embed,
    Fieldset,
    Figcaption,
    Figure,
    Font,
    Footer,
    ForeignObject,
    Form,
    Frame,
    Frameset,
    H1,
    H2,
    H3,
    H4,
    H5,
    H6,
    Head,
    Header,
    Hgroup,
    Hr,
    Html,
    I,
    Iframe,
    Image,
    Img,
    Input,
    Keygen,
    Li,
    Link,
    Listing,
    Main,
    Malignmark,
    Marquee,
    Math,
    Menu,
    Meta,
    Mglyph,
    Mi,
    Mn,
    Mo,
    Ms,
    Mtext,
    Nav,
    Nobr,
    Noembed,
    Noframes,
    Noscript,
    Object,
    Ol,
    Optgroup,
    Option,
    P,
    Param,
    Plaintext,
    Pre,
    Rb,
    Rp,
    Rt,
    Rtc,
    Ruby,
    S,
    Script,
    Search,
    Section,
    Select,
    Small,
    Source,
    Span,
    Strike,
    Strong,
    Style,
    Sub,
    Summary,
    Sup,
    Svg,
    Table,
    Tbody,
    Td,
    Template,
    Textarea,
    Tfoot,
    Th,
    Thead,
    Title,
    Tr,
    Track,
    Tt,
    U,
    Ul,
    Var,
    Wbr,
    Xmp,
    Count,
};

enum class Namespace : quint8
{
    Html,
    Svg,
    MathMl,
};

Tag tagNamed(const QByteArray &name);

// What an open element is to the standard's algorithms, from its name and namespace.
enum ElementFlag : quint16
{
    Special = 1 << 0,
    DefaultScopeEdge = 1 << 1, // ends "has an element in scope"
    ListItemScopeEdge = 1 << 2,
    ButtonScopeEdge = 1 << 3,
    TableScopeEdge = 1 << 4,
    EndsListItemSearch =
        1 << 5, // special, but not address, div or p: a new li or dd looks no further
    SetsInsertionMode = 1 << 6, // "reset the insertion mode appropriately" stops here
    HtmlIntegrationPoint = 1 << 7,
    MathMlTextIntegrationPoint = 1 << 8,
    MathMlAnnotationXml = 1 << 9, // an svg start tag in it makes HTML's svg element
    ImpliedEndTag = 1 << 10,      // closed by "generate implied end tags"
    ThoroughlyImpliedEndTag = 1 << 11,
};

// `htmlEncoding`: an annotation-xml start tag's encoding says it holds HTML.
quint16 elementFlags(Tag tag, Namespace space, bool htmlEncoding = false);

// a, b, big, code, em, font, i, nobr, s, small, strike, strong, tt, u.
bool isFormatting(Tag tag);

} // namespace tovrell::treebuilder

// SPDX-License-Identifier: GPL-3.0-or-later
// "The rules for parsing tokens in foreign content": svg and MathML elements hold their own
// elements, and HTML's rules come back at a tag that breaks out of them.
#include "markup/template/TreeBuilder.h"

namespace tovrell::treebuilder {

namespace {

bool breaksOut(const TreeToken &token)
{
    if (token.isEndTag())
        return token.isOneOf({Tag::Br, Tag::P});
    if (token.tag == Tag::Font)
        return token.raw.facts.colorFaceOrSize;
    return token.isOneOf({Tag::B,      Tag::Big,    Tag::Blockquote, Tag::Body,  Tag::Br,
                          Tag::Center, Tag::Code,   Tag::Dd,         Tag::Div,   Tag::Dl,
                          Tag::Dt,     Tag::Em,     Tag::Embed,      Tag::H1,    Tag::H2,
                          Tag::H3,     Tag::H4,     Tag::H5,         Tag::H6,    Tag::Head,
                          Tag::Hr,     Tag::I,      Tag::Img,        Tag::Li,    Tag::Listing,
                          Tag::Menu,   Tag::Meta,   Tag::Nobr,       Tag::Ol,    Tag::P,
                          Tag::Pre,    Tag::Ruby,   Tag::S,          Tag::Small, Tag::Span,
                          Tag::Strong, Tag::Strike, Tag::Sub,        Tag::Sup,   Tag::Table,
                          Tag::Tt,     Tag::U,      Tag::Ul,         Tag::Var});
}

// Pops foreign elements down to HTML content or an integration point.
void leaveForeignContent(TreeBuilder &tree)
{
    for (;;) {
        const OpenElement &current = tree.stack[tree.stack.current()];
        if (current.space == Namespace::Html ||
            (current.flags & (HtmlIntegrationPoint | MathMlTextIntegrationPoint)))
            return;
        tree.stack.pop();
    }
}

// An end tag closes the nearest foreign element of its name above the nearest HTML element;
// without one it is read by the insertion mode's rules.
Step endTag(TreeBuilder &tree, const TreeToken &token)
{
    const Slot element =
        tree.stack.nearestForeign(tree.stack.names().find(token.tag, token.raw.name));
    const Slot html = tree.stack.nearestHtmlElement();
    if (element != NoSlot && (html == NoSlot || element > html)) {
        tree.stack.popUntil(element);
        return Step::Done;
    }
    return tree.process(tree.mode, token);
}

} // namespace

Step foreignContent(TreeBuilder &tree, const TreeToken &token)
{
    if (token.isText())
        return Step::Done;
    if (breaksOut(token)) {
        leaveForeignContent(tree);
        return tree.process(tree.mode, token);
    }
    if (token.isEndTag())
        return endTag(tree, token);
    // Its namespace is the current node's: an svg in MathML is MathML's.
    tree.insertForeign(token, tree.stack[tree.stack.current()].space);
    return Step::Done;
}

} // namespace tovrell::treebuilder

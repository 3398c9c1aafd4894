// SPDX-License-Identifier: GPL-3.0-or-later
// "in body": end tags, in the order the standard lists them.
#include "markup/template/TreeBuilder.h"

namespace tovrell::treebuilder {

namespace {

// Closes the nearest HTML element of the tag's name when it is in scope; else the tag is
// ignored.
void closeInScope(TreeBuilder &tree, Tag tag, Category edge, NameId impliedKept = NoName)
{
    if (!tree.inScope(tag, edge))
        return;
    tree.generateImpliedEndTags(impliedKept);
    tree.popUntil({tag});
}

constexpr std::initializer_list<Tag> Headings = {Tag::H1, Tag::H2, Tag::H3,
                                                 Tag::H4, Tag::H5, Tag::H6};

} // namespace

Step inBodyEndTag(TreeBuilder &tree, const TreeToken &token)
{
    const Tag tag = token.tag;
    if (tag == Tag::Template) {
        inHead(tree, token);
    } else if (token.isOneOf({Tag::Body, Tag::Html})) {
        // No body is in scope in a template.
    } else if (token.isOneOf(
                   {Tag::Address, Tag::Article,  Tag::Aside,      Tag::Blockquote, Tag::Button,
                    Tag::Center,  Tag::Details,  Tag::Dialog,     Tag::Dir,        Tag::Div,
                    Tag::Dl,      Tag::Fieldset, Tag::Figcaption, Tag::Figure,     Tag::Footer,
                    Tag::Header,  Tag::Hgroup,   Tag::Listing,    Tag::Main,       Tag::Menu,
                    Tag::Nav,     Tag::Ol,       Tag::Pre,        Tag::Search,     Tag::Section,
                    Tag::Select,  Tag::Summary,  Tag::Ul,         Tag::Form})) {
        closeInScope(tree, tag, Category::DefaultScopeEdge);
    } else if (tag == Tag::P) {
        if (!tree.inScope(Tag::P, Category::ButtonScopeEdge))
            tree.insert(Tag::P);
        tree.closeP();
    } else if (tag == Tag::Li) {
        closeInScope(tree, tag, Category::ListItemScopeEdge, NameId(tag));
    } else if (tag == Tag::Dd || tag == Tag::Dt) {
        closeInScope(tree, tag, Category::DefaultScopeEdge, NameId(tag));
    } else if (token.isOneOf(Headings)) {
        if (tree.anyInScope(Headings, Category::DefaultScopeEdge)) {
            tree.generateImpliedEndTags();
            tree.popUntil(Headings);
        }
    } else if (isFormatting(tag)) {
        if (tree.adoptionAgency(tag))
            tree.anyOtherEndTag(NameId(tag));
    } else if (token.isOneOf({Tag::Applet, Tag::Marquee, Tag::Object})) {
        if (tree.inScope(tag, Category::DefaultScopeEdge)) {
            closeInScope(tree, tag, Category::DefaultScopeEdge);
            tree.formatting.clearToLastMarker();
        }
    } else if (tag == Tag::Br) {
        tree.reconstructActiveFormattingElements(); // as <br>
    } else {
        tree.anyOtherEndTag(tree.stack.names().find(tag, token.raw.name));
    }
    return Step::Done;
}

} // namespace tovrell::treebuilder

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
    // A formatting element's end tag goes to the adoption agency.
    if (isFormatting(tag)) {
        if (tree.adoptionAgency(tag))
            tree.anyOtherEndTag(NameId(tag));
        return Step::Done;
    }
    switch (tag) {
    case Tag::Template:
        inHead(tree, token);
        break;
    case Tag::Body:
    case Tag::Html:
        break; // no body is in scope in a template
    case Tag::Address:
    case Tag::Article:
    case Tag::Aside:
    case Tag::Blockquote:
    case Tag::Button:
    case Tag::Center:
    case Tag::Details:
    case Tag::Dialog:
    case Tag::Dir:
    case Tag::Div:
    case Tag::Dl:
    case Tag::Fieldset:
    case Tag::Figcaption:
    case Tag::Figure:
    case Tag::Footer:
    case Tag::Header:
    case Tag::Hgroup:
    case Tag::Listing:
    case Tag::Main:
    case Tag::Menu:
    case Tag::Nav:
    case Tag::Ol:
    case Tag::Pre:
    case Tag::Search:
    case Tag::Section:
    case Tag::Select:
    case Tag::Summary:
    case Tag::Ul:
    case Tag::Form:
        closeInScope(tree, tag, Category::DefaultScopeEdge);
        break;
    case Tag::P:
        if (!tree.inScope(Tag::P, Category::ButtonScopeEdge))
            tree.insert(Tag::P);
        tree.closeP();
        break;
    case Tag::Li:
        closeInScope(tree, tag, Category::ListItemScopeEdge, NameId(tag));
        break;
    case Tag::Dd:
    case Tag::Dt:
        closeInScope(tree, tag, Category::DefaultScopeEdge, NameId(tag));
        break;
    case Tag::H1:
    case Tag::H2:
    case Tag::H3:
    case Tag::H4:
    case Tag::H5:
    case Tag::H6:
        if (tree.anyInScope(Headings, Category::DefaultScopeEdge)) {
            tree.generateImpliedEndTags();
            tree.popUntil(Headings);
        }
        break;
    case Tag::Applet:
    case Tag::Marquee:
    case Tag::Object:
        if (tree.inScope(tag, Category::DefaultScopeEdge)) {
            closeInScope(tree, tag, Category::DefaultScopeEdge);
            tree.formatting.clearToLastMarker();
        }
        break;
    case Tag::Br:
        tree.reconstructActiveFormattingElements(); // as <br>
        break;
    default:
        tree.anyOtherEndTag(tree.stack.names().find(tag, token.raw.name));
        break;
    }
    return Step::Done;
}

} // namespace tovrell::treebuilder

// SPDX-License-Identifier: GPL-3.0-or-later
// "in body": text and start tags, in the order the standard lists them. A void element is
// inserted and popped at once, so only what it does before that is done here.
#include "markup/template/TreeBuilder.h"

namespace tovrell::treebuilder {

namespace {

void closePInButtonScope(TreeBuilder &tree)
{
    if (tree.inScope(Tag::P, Category::ButtonScopeEdge))
        tree.closeP();
}

bool closesAParagraph(const TreeToken &token)
{
    return token.isOneOf(
        {Tag::Address, Tag::Article, Tag::Aside,   Tag::Blockquote, Tag::Center,   Tag::Details,
         Tag::Dialog,  Tag::Dir,     Tag::Div,     Tag::Dl,         Tag::Fieldset, Tag::Figcaption,
         Tag::Figure,  Tag::Footer,  Tag::Header,  Tag::Hgroup,     Tag::Main,     Tag::Menu,
         Tag::Nav,     Tag::Ol,      Tag::P,       Tag::Search,     Tag::Section,  Tag::Summary,
         Tag::Ul,      Tag::Pre,     Tag::Listing, Tag::Form});
}

bool isHeading(Tag tag)
{
    return tag == Tag::H1 || tag == Tag::H2 || tag == Tag::H3 || tag == Tag::H4 || tag == Tag::H5 ||
           tag == Tag::H6;
}

// li, dd and dt close the item of their kind still open, unless a special element other than
// address, div or p comes first.
void listItem(TreeBuilder &tree, const TreeToken &token)
{
    const Slot nearest = tree.stack.nearest(Category::EndsListItemSearch);
    const Tag found = Tag(tree.stack[nearest].name);
    const bool closes =
        token.tag == Tag::Li ? found == Tag::Li : (found == Tag::Dd || found == Tag::Dt);
    if (closes && tree.stack[nearest].space == Namespace::Html) {
        tree.generateImpliedEndTags(NameId(found));
        tree.stack.popUntil(nearest);
    }
    closePInButtonScope(tree);
    tree.insert(token);
}

// An `a` inside an `a` still open closes it first.
void anchor(TreeBuilder &tree, const TreeToken &token)
{
    const Entry open = tree.formatting.lastNamed(Tag::A);
    if (open != NoEntry) {
        const Slot slot = tree.formatting.slotOf(open);
        tree.adoptionAgency(Tag::A);
        // Left as it was only when the adoption agency stopped before touching it.
        if (tree.formatting.contains(open) && tree.formatting.tag(open) == Tag::A &&
            tree.formatting.slotOf(open) == slot) {
            tree.formatting.remove(open);
            if (slot != NoSlot)
                tree.stack.remove(slot);
        }
    }
    tree.reconstructActiveFormattingElements();
    tree.insertFormatting(token);
}

void nobr(TreeBuilder &tree, const TreeToken &token)
{
    tree.reconstructActiveFormattingElements();
    if (tree.inScope(Tag::Nobr, Category::DefaultScopeEdge)) {
        if (tree.adoptionAgency(Tag::Nobr))
            tree.anyOtherEndTag(NameId(Tag::Nobr));
        tree.reconstructActiveFormattingElements();
    }
    tree.insertFormatting(token);
}

// The select parsing of 2025: what is in a select is read as the body is, but a select, input,
// hr, option or optgroup closes what the select holds open.
void selectPart(TreeBuilder &tree, const TreeToken &token)
{
    const bool inSelect = tree.inScope(Tag::Select, Category::DefaultScopeEdge);
    if (token.tag == Tag::Select && inSelect) {
        tree.popUntil({Tag::Select});
        return;
    }
    if (token.tag == Tag::Option || token.tag == Tag::Optgroup) {
        if (inSelect)
            tree.generateImpliedEndTags(token.tag == Tag::Option ? NameId(Tag::Optgroup) : NoName);
        else if (tree.currentIs(Tag::Option))
            tree.stack.pop();
    }
    tree.reconstructActiveFormattingElements();
    tree.insert(token);
}

void startTag(TreeBuilder &tree, const TreeToken &token)
{
    const Tag tag = token.tag;
    if (token.isOneOf({Tag::Base, Tag::Basefont, Tag::Bgsound, Tag::Link, Tag::Meta, Tag::Noframes,
                       Tag::Script, Tag::Style, Tag::Template, Tag::Title})) {
        inHead(tree, token);
    } else if (token.isOneOf({Tag::Html, Tag::Body, Tag::Frameset, Tag::Caption, Tag::Col,
                              Tag::Colgroup, Tag::Frame, Tag::Head, Tag::Tbody, Tag::Td, Tag::Tfoot,
                              Tag::Th, Tag::Thead, Tag::Tr})) {
        // Ignored in a template, as in any body.
    } else if (closesAParagraph(token)) {
        closePInButtonScope(tree);
        tree.insert(token);
    } else if (isHeading(tag)) {
        closePInButtonScope(tree);
        if (isHeading(Tag(tree.stack[tree.stack.current()].name)) &&
            tree.stack[tree.stack.current()].space == Namespace::Html)
            tree.stack.pop();
        tree.insert(token);
    } else if (token.isOneOf({Tag::Li, Tag::Dd, Tag::Dt})) {
        listItem(tree, token);
    } else if (tag == Tag::Plaintext) {
        closePInButtonScope(tree);
        tree.readText(token);
    } else if (tag == Tag::Button) {
        if (tree.inScope(Tag::Button, Category::DefaultScopeEdge)) {
            tree.generateImpliedEndTags();
            tree.popUntil({Tag::Button});
        }
        tree.reconstructActiveFormattingElements();
        tree.insert(token);
    } else if (tag == Tag::A) {
        anchor(tree, token);
    } else if (tag == Tag::Nobr) {
        nobr(tree, token);
    } else if (isFormatting(tag)) {
        tree.reconstructActiveFormattingElements();
        tree.insertFormatting(token);
    } else if (token.isOneOf({Tag::Applet, Tag::Marquee, Tag::Object})) {
        tree.reconstructActiveFormattingElements();
        tree.insert(token);
        tree.formatting.pushMarker();
    } else if (tag == Tag::Table) {
        if (!tree.quirks)
            closePInButtonScope(tree);
        tree.insert(token);
        tree.mode = Mode::InTable;
    } else if (token.isOneOf(
                   {Tag::Area, Tag::Br, Tag::Embed, Tag::Img, Tag::Image, Tag::Keygen, Tag::Wbr})) {
        tree.reconstructActiveFormattingElements();
    } else if (tag == Tag::Input) {
        if (tree.inScope(Tag::Select, Category::DefaultScopeEdge))
            tree.popUntil({Tag::Select});
        tree.reconstructActiveFormattingElements();
    } else if (tag == Tag::Hr) {
        closePInButtonScope(tree);
        if (tree.inScope(Tag::Select, Category::DefaultScopeEdge))
            tree.generateImpliedEndTags();
    } else if (token.isOneOf({Tag::Param, Tag::Source, Tag::Track})) {
        // Inserted and popped, with nothing done first.
    } else if (token.isOneOf({Tag::Textarea, Tag::Iframe, Tag::Noembed, Tag::Noscript})) {
        tree.readText(token); // noscript's content is text: scripts are on
    } else if (tag == Tag::Xmp) {
        closePInButtonScope(tree);
        tree.reconstructActiveFormattingElements();
        tree.readText(token);
    } else if (token.isOneOf({Tag::Select, Tag::Option, Tag::Optgroup})) {
        selectPart(tree, token);
    } else if (token.isOneOf({Tag::Rb, Tag::Rtc, Tag::Rp, Tag::Rt})) {
        if (tree.inScope(Tag::Ruby, Category::DefaultScopeEdge))
            tree.generateImpliedEndTags(tag == Tag::Rp || tag == Tag::Rt ? NameId(Tag::Rtc)
                                                                         : NoName);
        tree.insert(token);
    } else if (tag == Tag::Math || tag == Tag::Svg) {
        tree.reconstructActiveFormattingElements();
        tree.insertForeign(token, tag == Tag::Math ? Namespace::MathMl : Namespace::Svg);
    } else {
        tree.reconstructActiveFormattingElements();
        tree.insert(token);
    }
}

} // namespace

Step inBody(TreeBuilder &tree, const TreeToken &token)
{
    if (token.isText()) {
        if (token.raw.anyCharacter) // a NUL is dropped: it reopens nothing
            tree.reconstructActiveFormattingElements();
    } else if (token.isEndTag()) {
        inBodyEndTag(tree, token);
    } else {
        startTag(tree, token);
    }
    return Step::Done;
}

} // namespace tovrell::treebuilder

// SPDX-License-Identifier: GPL-3.0-or-later
// "in table", with "in table text": a table's own parts are laid out here, everything else is
// read as the body reads it (and put in front of the table, which changes nothing open).
#include "markup/template/TreeBuilder.h"

namespace tovrell::treebuilder {

namespace {

// "in table text": the characters are gathered, then put in front of the table as the body
// would (reopening formatting elements) when one is not white space; NULs are dropped.
void tableText(TreeBuilder &tree, const TreeToken &token)
{
    if (token.raw.anyNonSpace)
        tree.reconstructActiveFormattingElements();
}

bool takesTableText(const TreeBuilder &tree)
{
    const Slot current = tree.stack.current();
    for (const Tag tag : {Tag::Table, Tag::Tbody, Tag::Template, Tag::Tfoot, Tag::Thead, Tag::Tr}) {
        if (tree.stack.isHtml(current, tag))
            return true;
    }
    return false;
}

void clearStackBackToTableContext(TreeBuilder &tree)
{
    tree.clearStackBackTo({Tag::Table});
}

// A table closes the one still open, or is ignored when none is in table scope.
Step closeTable(TreeBuilder &tree, Step then)
{
    if (!tree.inScope(Tag::Table, Category::TableScopeEdge))
        return Step::Done;
    tree.popUntil({Tag::Table});
    tree.resetInsertionMode();
    return then;
}

Step startTag(TreeBuilder &tree, const TreeToken &token)
{
    switch (token.tag) {
    case Tag::Caption:
        clearStackBackToTableContext(tree);
        tree.formatting.pushMarker();
        tree.insert(token);
        tree.mode = Mode::InCaption;
        return Step::Done;
    case Tag::Colgroup:
        clearStackBackToTableContext(tree);
        tree.insert(token);
        tree.mode = Mode::InColumnGroup;
        return Step::Done;
    case Tag::Col:
        clearStackBackToTableContext(tree);
        tree.insert(Tag::Colgroup);
        tree.mode = Mode::InColumnGroup;
        return Step::Reprocess;
    case Tag::Tbody:
    case Tag::Tfoot:
    case Tag::Thead:
        clearStackBackToTableContext(tree);
        tree.insert(token);
        tree.mode = Mode::InTableBody;
        return Step::Done;
    case Tag::Td:
    case Tag::Th:
    case Tag::Tr:
        clearStackBackToTableContext(tree);
        tree.insert(Tag::Tbody);
        tree.mode = Mode::InTableBody;
        return Step::Reprocess;
    case Tag::Table:
        return closeTable(tree, Step::Reprocess);
    case Tag::Style:
    case Tag::Script:
    case Tag::Template:
        return inHead(tree, token);
    case Tag::Input:
        // A hidden input is inserted and popped in the table; any other goes in front of it.
        return token.raw.facts.hiddenType ? Step::Done : inBody(tree, token);
    case Tag::Form:
        return Step::Done; // ignored while a template is open
    default:
        return inBody(tree, token);
    }
}

} // namespace

Step inTable(TreeBuilder &tree, const TreeToken &token)
{
    if (token.isText()) {
        if (takesTableText(tree))
            tableText(tree, token);
        else
            inBody(tree, token);
        return Step::Done;
    }
    if (token.isStartTag())
        return startTag(tree, token);
    if (token.tag == Tag::Table)
        return closeTable(tree, Step::Done);
    if (token.isOneOf({Tag::Body, Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Html, Tag::Tbody,
                       Tag::Td, Tag::Tfoot, Tag::Th, Tag::Thead, Tag::Tr}))
        return Step::Done;
    if (token.tag == Tag::Template)
        return inHead(tree, token);
    return inBody(tree, token);
}

} // namespace tovrell::treebuilder

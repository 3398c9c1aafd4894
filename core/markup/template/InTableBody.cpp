// SPDX-License-Identifier: GPL-3.0-or-later
// "in table body": rows, and the parts that close a tbody, thead or tfoot.
#include "markup/template/TreeBuilder.h"

namespace tovrell::treebuilder {

namespace {

constexpr std::initializer_list<Tag> Sections = {Tag::Tbody, Tag::Thead, Tag::Tfoot};

void clearStackBackToTableBodyContext(TreeBuilder &tree)
{
    tree.clearStackBackTo(Sections);
}

// Closes the open section and reads the token in the table, or ignores it when none is open.
Step closeSection(TreeBuilder &tree, Step then)
{
    if (!tree.anyInScope(Sections, Category::TableScopeEdge))
        return Step::Done;
    clearStackBackToTableBodyContext(tree);
    tree.stack.pop();
    tree.mode = Mode::InTable;
    return then;
}

} // namespace

Step inTableBody(TreeBuilder &tree, const TreeToken &token)
{
    if (token.isStart({Tag::Tr, Tag::Th, Tag::Td})) {
        clearStackBackToTableBodyContext(tree);
        if (token.tag == Tag::Tr)
            tree.insert(token);
        else
            tree.insert(Tag::Tr);
        tree.mode = Mode::InRow;
        return token.tag == Tag::Tr ? Step::Done : Step::Reprocess;
    }
    if (token.isEnd(Sections)) {
        if (tree.inScope(token.tag, Category::TableScopeEdge))
            return closeSection(tree, Step::Done);
        return Step::Done;
    }
    if (token.isStart(
            {Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Tbody, Tag::Tfoot, Tag::Thead}) ||
        token.isEnd({Tag::Table}))
        return closeSection(tree, Step::Reprocess);
    if (token.isEnd({Tag::Body, Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Html, Tag::Td, Tag::Th,
                     Tag::Tr}))
        return Step::Done;
    return inTable(tree, token);
}

} // namespace tovrell::treebuilder

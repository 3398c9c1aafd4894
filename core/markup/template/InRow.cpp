// SPDX-License-Identifier: GPL-3.0-or-later
// "in row": cells, and the parts that close a row.
#include "markup/template/TreeBuilder.h"

namespace tovrell::treebuilder {

namespace {

// Closes the open row, or ignores the token when none is in table scope.
Step closeRow(TreeBuilder &tree, Step then)
{
    if (!tree.inScope(Tag::Tr, Category::TableScopeEdge))
        return Step::Done;
    tree.clearStackBackTo({Tag::Tr});
    tree.stack.pop();
    tree.mode = Mode::InTableBody;
    return then;
}

} // namespace

Step inRow(TreeBuilder &tree, const TreeToken &token)
{
    if (token.isStart({Tag::Th, Tag::Td})) {
        tree.clearStackBackTo({Tag::Tr});
        tree.insert(token);
        tree.mode = Mode::InCell;
        tree.formatting.pushMarker();
        return Step::Done;
    }
    if (token.isEnd({Tag::Tr}))
        return closeRow(tree, Step::Done);
    if (token.isStart(
            {Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Tbody, Tag::Tfoot, Tag::Thead, Tag::Tr}) ||
        token.isEnd({Tag::Table}))
        return closeRow(tree, Step::Reprocess);
    if (token.isEnd({Tag::Tbody, Tag::Tfoot, Tag::Thead})) {
        if (!tree.inScope(token.tag, Category::TableScopeEdge))
            return Step::Done;
        return closeRow(tree, Step::Reprocess);
    }
    if (token.isEnd(
            {Tag::Body, Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Html, Tag::Td, Tag::Th}))
        return Step::Done;
    return inTable(tree, token);
}

} // namespace tovrell::treebuilder

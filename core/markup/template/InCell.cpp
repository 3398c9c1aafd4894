// SPDX-License-Identifier: GPL-3.0-or-later
// "in cell": a cell holds what a body holds, and a table's part closes it.
#include "markup/template/TreeBuilder.h"

namespace tovrell::treebuilder {

namespace {

// Callers check that a cell is in table scope first. Whichever of td or th is open is closed, and
// formatting is cleared back to the marker pushed when the cell opened; the row's mode then reads
// what follows.
void closeCell(TreeBuilder &tree)
{
    tree.generateImpliedEndTags();
    tree.popUntil({Tag::Td, Tag::Th});
    tree.formatting.clearToLastMarker();
    tree.mode = Mode::InRow;
}

} // namespace

Step inCell(TreeBuilder &tree, const TreeToken &token)
{
    // An end tag closes the cell only when that same tag is in table scope, and is ignored
    // otherwise.
    if (token.isEnd({Tag::Td, Tag::Th})) {
        if (tree.inScope(token.tag, Category::TableScopeEdge))
            closeCell(tree);
        return Step::Done;
    }
    // A table part's start tag closes the open cell and is then handed back, so that "in row"
    // reads it.
    if (token.isStart({Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Tbody, Tag::Td, Tag::Tfoot,
                       Tag::Th, Tag::Thead, Tag::Tr})) {
        if (!tree.anyInScope({Tag::Td, Tag::Th}, Category::TableScopeEdge))
            return Step::Done;
        closeCell(tree);
        return Step::Reprocess;
    }
    if (token.isEnd({Tag::Body, Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Html}))
        return Step::Done;
    // Ignored unless that element is in table scope; otherwise the cell is closed and the row's
    // mode reads the end tag.
    if (token.isEnd({Tag::Table, Tag::Tbody, Tag::Tfoot, Tag::Thead, Tag::Tr})) {
        if (!tree.inScope(token.tag, Category::TableScopeEdge))
            return Step::Done;
        closeCell(tree);
        return Step::Reprocess;
    }
    return inBody(tree, token);
}

} // namespace tovrell::treebuilder

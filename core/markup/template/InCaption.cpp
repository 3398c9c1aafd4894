// SPDX-License-Identifier: GPL-3.0-or-later
// "in caption": a caption holds what a body holds, and a table's part closes it.
#include "markup/template/TreeBuilder.h"

namespace tovrell::treebuilder {

namespace {

// False when no caption is in table scope: the token is then ignored.
bool closeCaption(TreeBuilder &tree)
{
    if (!tree.inScope(Tag::Caption, Category::TableScopeEdge))
        return false;
    tree.generateImpliedEndTags();
    tree.popUntil({Tag::Caption});
    tree.formatting.clearToLastMarker();
    tree.mode = Mode::InTable;
    return true;
}

} // namespace

Step inCaption(TreeBuilder &tree, const TreeToken &token)
{
    if (token.isEnd({Tag::Caption})) {
        closeCaption(tree);
        return Step::Done;
    }
    if (token.isStart({Tag::Caption, Tag::Col, Tag::Colgroup, Tag::Tbody, Tag::Td, Tag::Tfoot,
                       Tag::Th, Tag::Thead, Tag::Tr}) ||
        token.isEnd({Tag::Table}))
        return closeCaption(tree) ? Step::Reprocess : Step::Done;
    if (token.isEnd({Tag::Body, Tag::Col, Tag::Colgroup, Tag::Html, Tag::Tbody, Tag::Td, Tag::Tfoot,
                     Tag::Th, Tag::Thead, Tag::Tr}))
        return Step::Done;
    return inBody(tree, token);
}

} // namespace tovrell::treebuilder

// SPDX-License-Identifier: GPL-3.0-or-later
// "in column group": it holds col elements and white space; anything else closes an open
// colgroup, or is ignored when the template itself is the column group.
#include "markup/template/TreeBuilder.h"

namespace tovrell::treebuilder {

namespace {

Step anythingElse(TreeBuilder &tree)
{
    if (!tree.currentIs(Tag::Colgroup))
        return Step::Done;
    tree.stack.pop();
    tree.mode = Mode::InTable;
    return Step::Reprocess;
}

} // namespace

Step inColumnGroup(TreeBuilder &tree, const TreeToken &token)
{
    if (token.isText()) // white space is inserted; what follows it, a NUL too, is anything else
        return token.raw.firstNonSpace < 0 ? Step::Done : anythingElse(tree);
    if (token.isStart({Tag::Html}))
        return inBody(tree, token);
    if (token.isStart({Tag::Col}) || token.isEnd({Tag::Col}))
        return Step::Done; // inserted and popped, or ignored
    if (token.isEnd({Tag::Colgroup})) {
        if (tree.currentIs(Tag::Colgroup)) {
            tree.stack.pop();
            tree.mode = Mode::InTable;
        }
        return Step::Done;
    }
    if (token.tag == Tag::Template)
        return inHead(tree, token);
    return anythingElse(tree);
}

} // namespace tovrell::treebuilder

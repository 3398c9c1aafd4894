// SPDX-License-Identifier: GPL-3.0-or-later
// "in head", for the tokens a template's content hands it: the start tags of the elements a head
// holds, and a template's end tag.
#include "markup/template/TreeBuilder.h"

namespace tovrell::treebuilder {

Step inHead(TreeBuilder &tree, const TreeToken &token)
{
    if (token.isEnd({Tag::Template})) {
        // A template element is always open here: the one being read.
        tree.closeTemplate();
    } else if (token.isStart({Tag::Template})) {
        tree.insert(token);
        tree.formatting.pushMarker();
        tree.mode = Mode::InTemplate;
        tree.templateModes.push_back(Mode::InTemplate);
    } else if (token.isStart({Tag::Title, Tag::Noframes, Tag::Style, Tag::Script})) {
        tree.readText(token);
    }
    // base, basefont, bgsound, link and meta are inserted and popped at once.
    return Step::Done;
}

} // namespace tovrell::treebuilder

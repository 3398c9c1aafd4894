// SPDX-License-Identifier: GPL-3.0-or-later
// "in template": a template's first element decides how its content is read.
#include "markup/template/TreeBuilder.h"

namespace tovrell::treebuilder {

Step inTemplate(TreeBuilder &tree, const TreeToken &token)
{
    if (token.isText())
        return inBody(tree, token);
    // Every end tag but the template's own is ignored here.
    if (token.isEndTag())
        return token.tag == Tag::Template ? inHead(tree, token) : Step::Done;
    // Head content leaves the template's mode as it is.
    if (token.isOneOf({Tag::Base, Tag::Basefont, Tag::Bgsound, Tag::Link, Tag::Meta, Tag::Noframes,
                       Tag::Script, Tag::Style, Tag::Template, Tag::Title}))
        return inHead(tree, token);
    // Any other start tag picks the mode for the template's content and is read again in it. For
    // example, td switches to InRow, where the cell is inserted straight into the template.
    if (token.isOneOf({Tag::Caption, Tag::Colgroup, Tag::Tbody, Tag::Tfoot, Tag::Thead}))
        tree.switchTemplateMode(Mode::InTable);
    else if (token.tag == Tag::Col)
        tree.switchTemplateMode(Mode::InColumnGroup);
    else if (token.tag == Tag::Tr)
        tree.switchTemplateMode(Mode::InTableBody);
    else if (token.isOneOf({Tag::Td, Tag::Th}))
        tree.switchTemplateMode(Mode::InRow);
    else
        tree.switchTemplateMode(Mode::InBody);
    return Step::Reprocess;
}

} // namespace tovrell::treebuilder

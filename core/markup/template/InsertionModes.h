// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace tovrell::treebuilder {

class TreeBuilder;
struct TreeToken;

// The insertion modes a template's content is read in. The rules of each are in a file of its
// own, named after it, as the standard lays them out; "in head" holds only the rules a template's
// content reaches, and "in table text" is read with "in table". The selects are read as the
// standard reads them since 2025, by the body's rules: it has no select modes.
enum class Mode
{
    InTemplate,
    InBody,
    InTable,
    InCaption,
    InColumnGroup,
    InTableBody,
    InRow,
    InCell,
};

// What a rule did with a token: took it, or changed the mode and hands it on.
enum class Step
{
    Done,
    Reprocess,
};

Step inHead(TreeBuilder &tree, const TreeToken &token);
Step inTemplate(TreeBuilder &tree, const TreeToken &token);
Step inBody(TreeBuilder &tree, const TreeToken &token);
Step inBodyEndTag(TreeBuilder &tree, const TreeToken &token);
Step inTable(TreeBuilder &tree, const TreeToken &token);
Step inCaption(TreeBuilder &tree, const TreeToken &token);
Step inColumnGroup(TreeBuilder &tree, const TreeToken &token);
Step inTableBody(TreeBuilder &tree, const TreeToken &token);
Step inRow(TreeBuilder &tree, const TreeToken &token);
Step inCell(TreeBuilder &tree, const TreeToken &token);
// The rules for tokens in foreign content: svg and MathML away from their integration points.
Step foreignContent(TreeBuilder &tree, const TreeToken &token);

} // namespace tovrell::treebuilder

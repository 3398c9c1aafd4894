// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/template/TemplateContent.h"

#include "markup/template/TreeBuilder.h"

namespace tovrell {

namespace {

using namespace treebuilder;

// The tree construction dispatcher: a token is read by the insertion mode's rules in HTML
// content and at the integration points that hold HTML, else by the rules for foreign content.
bool byInsertionMode(const TreeBuilder &tree, const TreeToken &token)
{
    const OpenElement &node = tree.stack[tree.stack.current()];
    if (node.space == Namespace::Html)
        return true;
    if ((node.flags & MathMlTextIntegrationPoint) &&
        ((token.isStartTag() && !token.isOneOf({Tag::Mglyph, Tag::Malignmark})) || token.isText()))
        return true;
    if ((node.flags & MathMlAnnotationXml) && token.isStart({Tag::Svg}))
        return true;
    return (node.flags & HtmlIntegrationPoint) && (token.isStartTag() || token.isText());
}

} // namespace

ElementTextEnd readTemplateContent(MarkupTokeniser &tokens, bool quirks)
{
    TreeBuilder tree(tokens, quirks);
    for (;;) {
        tokens.setCdataAllowed(tree.stack[tree.stack.current()].space != Namespace::Html);
        const MarkupToken token = tokens.next();
        switch (token.kind) {
        case MarkupToken::Kind::EndOfFile:
            return {token.span.begin, token.span.begin};
        case MarkupToken::Kind::Text:
        case MarkupToken::Kind::StartTag:
        case MarkupToken::Kind::EndTag:
            break;
        case MarkupToken::Kind::Comment:
        case MarkupToken::Kind::Doctype:
        case MarkupToken::Kind::Dropped:
            continue; // nothing opens or closes
        }
        const TreeToken treeToken(token);
        while ((byInsertionMode(tree, treeToken)
                    ? tree.process(tree.mode, treeToken)
                    : foreignContent(tree, treeToken)) == Step::Reprocess) {
        }
        if (tree.closed)
            return {token.span.begin, token.span.end};
    }
}

} // namespace tovrell

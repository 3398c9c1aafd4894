// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "markup/MarkupTokeniser.h"
#include "markup/template/FormattingList.h"
#include "markup/template/InsertionModes.h"
#include "markup/template/OpenElements.h"
#include "markup/template/TreeToken.h"

#include <initializer_list>
#include <vector>

namespace tovrell::treebuilder {

// The state the standard's tree builder keeps while it reads a template's content, and the
// algorithms its insertion modes share. No tree is built: only the stack of open elements, the
// list of active formatting elements and the modes, which decide what the tokeniser reads as
// text, where CDATA sections are allowed and which </template> closes the template. The stack
// starts with that template; "the template element on the stack" every rule asks about is
// always there, and nothing below it is ever reached.
class TreeBuilder
{
public:
    TreeBuilder(MarkupTokeniser &tokens, bool quirks);

    // The insertion mode's rules for the token.
    Step process(Mode rules, const TreeToken &token);

    bool currentIs(Tag tag) const { return stack.isHtml(stack.current(), tag); }
    // An HTML element for the token, or one made by the parser with no attributes.
    Slot insert(const TreeToken &token);
    Slot insert(Tag tag);
    // A formatting element, put on the list of active formatting elements too.
    void insertFormatting(const TreeToken &token);
    // An svg or MathML element; one closed by its own tag is popped at once.
    void insertForeign(const TreeToken &token, Namespace space);
    // An element whose content the tokeniser reads as text (title, textarea, style, script,
    // plaintext ...), with that text and its end tag: pushed and popped again.
    void readText(const TreeToken &token);

    void reconstructActiveFormattingElements();
    // The adoption agency algorithm for an end tag of a formatting element; true when the tag
    // is to be taken as "any other end tag" instead.
    bool adoptionAgency(Tag subject);

    // An HTML element of the name has the scope in which `edge` ends the search.
    bool inScope(Tag tag, Category edge) const;
    bool anyInScope(std::initializer_list<Tag> tags, Category edge) const;
    // Pops the elements up to and with the nearest HTML element of the names.
    void popUntil(std::initializer_list<Tag> tags);
    void generateImpliedEndTags(NameId except = NoName);
    void generateAllImpliedEndTagsThoroughly();
    void closeP();
    // Pops elements until the current node is an HTML element of the names (or the template).
    void clearStackBackTo(std::initializer_list<Tag> tags);
    void resetInsertionMode();
    // "Any other end tag" in the body: closes the nearest HTML element of the name unless a
    // special element is nearer.
    void anyOtherEndTag(NameId name);
    // The end tag of the nearest template: when it is the one being read, `closed` is set.
    void closeTemplate();
    void switchTemplateMode(Mode next);

    OpenElements stack;
    FormattingList formatting{stack};
    std::vector<Mode> templateModes; // the stack of template insertion modes
    Mode mode = Mode::InTemplate;
    bool quirks;         // the document's mode: a table does not close a paragraph in quirks mode
    bool closed = false; // the template being read has been closed

private:
    MarkupTokeniser &m_tokens;
};

} // namespace tovrell::treebuilder

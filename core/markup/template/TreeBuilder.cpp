// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/template/TreeBuilder.h"

namespace tovrell::treebuilder {

// The template whose content is read is opened first, as the standard's start tag for it does:
// pushed as an HTML element, with a marker on the formatting list and InTemplate on the stack of
// template modes. closeTemplate undoes all three for it, and finding the stack empty then is how
// it tells the content has ended.
TreeBuilder::TreeBuilder(MarkupTokeniser &tokens, bool quirks) : quirks(quirks), m_tokens(tokens)
{
    insert(Tag::Template);
    formatting.pushMarker();
    templateModes.push_back(Mode::InTemplate);
}

Step TreeBuilder::process(Mode rules, const TreeToken &token)
{
    switch (rules) {
    case Mode::InTemplate:
        return inTemplate(*this, token);
    case Mode::InBody:
        return inBody(*this, token);
    case Mode::InTable:
        return inTable(*this, token);
    case Mode::InCaption:
        return inCaption(*this, token);
    case Mode::InColumnGroup:
        return inColumnGroup(*this, token);
    case Mode::InTableBody:
        return inTableBody(*this, token);
    case Mode::InRow:
        return inRow(*this, token);
    case Mode::InCell:
        // InCell leaves the switch and is handled by the call after it, so every mode reaches a
        // handler and the function returns on each path.
        break;
    }
    return inCell(*this, token);
}

Slot TreeBuilder::insert(const TreeToken &token)
{
    return stack.push(token.tag, token.raw.name, Namespace::Html,
                      elementFlags(token.tag, Namespace::Html));
}

Slot TreeBuilder::insert(Tag tag)
{
    // Elements the builder makes itself, such as reopened formatting elements, carry no spelled
    // name, only their tag.
    return stack.push(tag, QByteArray(), Namespace::Html, elementFlags(tag, Namespace::Html));
}

void TreeBuilder::insertFormatting(const TreeToken &token)
{
    // The entry keeps the slot insert returned, so it names the very element just opened.
    formatting.push(token.tag, token.raw.facts.fingerprint, insert(token));
}

void TreeBuilder::insertForeign(const TreeToken &token, Namespace space)
{
    // A self-closing svg or MathML element is never pushed, which leaves the stack as pushing and
    // popping it at once would.
    if (!token.raw.selfClosing)
        stack.push(token.tag, token.raw.name, space,
                   elementFlags(token.tag, space, token.raw.facts.htmlEncoding));
}

void TreeBuilder::readText(const TreeToken &token)
{
    m_tokens.readElementText(elementTextOf(token.raw.name), token.raw.name);
}

void TreeBuilder::reconstructActiveFormattingElements()
{
    // Each entry toReopen yields gets a new element, and reopened points the entry at that new
    // slot; this loop is the step whose cost can grow with the square of the page's size.
    for (const Entry entry : formatting.toReopen())
        formatting.reopened(entry, insert(formatting.tag(entry)));
}

bool TreeBuilder::inScope(Tag tag, Category edge) const
{
    const Slot found = stack.nearestHtml(NameId(tag));
    // A nearer element has a higher slot. With the named element at slot 2 and the nearest edge at
    // slot 3, it is out of scope; an element that is itself the edge has the same slot and counts
    // as in scope.
    return found != NoSlot && found >= stack.nearest(edge);
}

bool TreeBuilder::anyInScope(std::initializer_list<Tag> tags, Category edge) const
{
    for (const Tag tag : tags) {
        if (inScope(tag, edge))
            return true;
    }
    return false;
}

void TreeBuilder::popUntil(std::initializer_list<Tag> tags)
{
    Slot nearest = NoSlot;
    for (const Tag tag : tags) {
        const Slot found = stack.nearestHtml(NameId(tag));
        // The highest slot is the nearest of the names; when none is open, nothing is popped.
        if (found != NoSlot && (nearest == NoSlot || found > nearest))
            nearest = found;
    }
    if (nearest != NoSlot)
        stack.popUntil(nearest);
}

void TreeBuilder::generateImpliedEndTags(NameId except)
{
    // Stopping at `except` keeps the element the caller is about to close, as closeP needs for its
    // paragraph.
    while ((stack[stack.current()].flags & ImpliedEndTag) && stack[stack.current()].name != except)
        stack.pop();
}

void TreeBuilder::generateAllImpliedEndTagsThoroughly()
{
    while (stack[stack.current()].flags & ThoroughlyImpliedEndTag)
        stack.pop();
}

void TreeBuilder::anyOtherEndTag(NameId name)
{
    const Slot element = stack.nearestHtml(name);
    // A special element above the named one ends the search, so the end tag is ignored.
    if (element == NoSlot || element < stack.nearest(Category::Special))
        return;
    generateImpliedEndTags(name);
    stack.popUntil(element);
}

void TreeBuilder::closeP()
{
    generateImpliedEndTags(NameId(Tag::P));
    popUntil({Tag::P});
}

void TreeBuilder::clearStackBackTo(std::initializer_list<Tag> tags)
{
    const auto stops = [&] {
        const Slot current = stack.current();
        // The template always stops the loop, so this never pops past the template being read.
        if (stack.isHtml(current, Tag::Template))
            return true;
        for (const Tag tag : tags) {
            if (stack.isHtml(current, tag))
                return true;
        }
        return false;
    };
    while (!stops())
        stack.pop();
}

// The nearest element that sets a mode decides it; the template being read is always one.
void TreeBuilder::resetInsertionMode()
{
    const OpenElement &node = stack[stack.nearest(Category::SetsInsertionMode)];
    switch (Tag(node.name)) {
    case Tag::Td:
    case Tag::Th:
        mode = Mode::InCell;
        break;
    case Tag::Tr:
        mode = Mode::InRow;
        break;
    case Tag::Tbody:
    case Tag::Thead:
    case Tag::Tfoot:
        mode = Mode::InTableBody;
        break;
    case Tag::Caption:
        mode = Mode::InCaption;
        break;
    case Tag::Colgroup:
        mode = Mode::InColumnGroup;
        break;
    case Tag::Table:
        mode = Mode::InTable;
        break;
    default:
        mode = templateModes.back();
        break;
    }
}

void TreeBuilder::closeTemplate()
{
    // Popping the template that started the reading empties the stack, which marks the content
    // read; a nested template leaves elements behind, and the mode is worked out again from them.
    generateAllImpliedEndTagsThoroughly();
    popUntil({Tag::Template});
    formatting.clearToLastMarker();
    templateModes.pop_back();
    if (stack.isEmpty())
        closed = true;
    else
        resetInsertionMode();
}

// The template's mode gives way to the mode its first element calls for.
void TreeBuilder::switchTemplateMode(Mode next)
{
    // The top entry is replaced, not pushed, so there stays one mode for each open template.
    templateModes.back() = next;
    mode = next;
}

} // namespace tovrell::treebuilder

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "markup/template/NameTable.h"

#include <QVarLengthArray>
#include <array>
#include <deque>
#include <vector>

namespace tovrell::treebuilder {

// A place on the stack of open elements, counted from its bottom; higher is nearer the current
// node. An element keeps its place while it is open, but for the adoption agency's moves.
using Slot = quint32;
inline constexpr Slot NoSlot = ~0U;
// An entry of the list of active formatting elements.
using Entry = quint32;
inline constexpr Entry NoEntry = ~0U;

// The sets of elements an end tag or a start tag looks down the stack for, each kept in the
// order of the stack, so that the nearest member is found at once.
enum class Category
{
    Special,
    DefaultScopeEdge,
    ListItemScopeEdge,
    ButtonScopeEdge,
    TableScopeEdge,
    EndsListItemSearch,
    SetsInsertionMode,
    Count,
};

struct OpenElement
{
    NameId name = NoName;
    quint16 flags = 0; // ElementFlag
    Namespace space = Namespace::Html;
    bool alive = true;
    // The nearest open element below and above with the same name, HTML or not alike; a removed
    // element's `belowSame` leads towards the open one below it.
    Slot belowSame = NoSlot;
    Slot aboveSame = NoSlot;
    // The nearest open HTML elements below and above it, for an HTML element.
    Slot belowHtml = NoSlot;
    Slot aboveHtml = NoSlot;
    Entry entry = NoEntry; // its entry in the list of active formatting elements
};

// The stack of open elements of a template's content, with what finds an element in it at once:
// for each name the nearest open element of that name (HTML and foreign apart), each element's
// link to the next one of its name and to the next HTML element, and the members of each
// Category in order. An end tag's search then costs one look at its name's nearest element and
// one at the nearest element that stops the search (a special element, a scope's edge, an HTML
// element under foreign content), whatever the depth; the adoption agency removes elements from
// the middle by marking them dead, and a run of dead places is crossed once.
class OpenElements
{
public:
    Slot push(Tag tag, const QByteArray &name, Namespace space, quint16 flags);
    void pop();
    // Pops elements until the one at `slot` is popped.
    void popUntil(Slot slot);
    // Takes an element that is not special out of the middle of the stack.
    void remove(Slot slot);

    bool isEmpty() const { return m_elements.empty(); }
    Slot current() const { return Slot(m_elements.size()) - 1; }
    const OpenElement &operator[](Slot slot) const { return m_elements[slot]; }
    bool isHtml(Slot slot, Tag tag) const;
    // The nearest open element below `slot`, or NoSlot.
    Slot below(Slot slot);

    // The nearest open element named so, HTML or foreign; NoSlot when there is none.
    Slot nearestHtml(NameId name) const;
    Slot nearestForeign(NameId name) const;
    Slot nearestHtmlElement() const { return m_nearestHtml; }
    Slot nearest(Category category) const;
    // The lowest member of `category` above `slot`.
    Slot lowestAbove(Category category, Slot slot) const;

    void setEntry(Slot slot, Entry entry) { m_elements[slot].entry = entry; }

    // The adoption agency's rearrangement, once it has removed the other elements between the
    // formatting element and the furthest block: the survivors (`survivors`, lowest first) and
    // the furthest block each move down to the place of the one below it, and the formatting
    // element's new copy takes the furthest block's place, just above it.
    void adopt(Slot formatting, const QVarLengthArray<Slot, 3> &survivors, Slot furthestBlock);

    NameTable &names() { return m_names; }

private:
    // An element's chain of elements of the same name, and the HTML elements' chain.
    struct Chain
    {
        Slot OpenElement::*below;
        Slot OpenElement::*above;
    };
    static constexpr Chain SameName{&OpenElement::belowSame, &OpenElement::aboveSame};
    static constexpr Chain HtmlElements{&OpenElement::belowHtml, &OpenElement::aboveHtml};

    Slot &nearestOfName(Slot slot);
    Slot &top(Chain chain, Slot slot);
    void link(Chain chain, Slot slot, Slot below, Slot above);
    void unlink(Chain chain, Slot slot);
    // Moves the element at `from` to the free place `to`, keeping its place in its chain of
    // names: no element of its name lies between the two.
    void relocate(Slot from, Slot to);
    void setCategories(Slot slot, Slot replaced);

    // In pieces, not one block: a stack a million elements deep grows without copying itself.
    std::deque<OpenElement> m_elements;
    std::vector<Slot> m_nearestHtmlByName;    // by name
    std::vector<Slot> m_nearestForeignByName; // by name
    Slot m_nearestHtml = NoSlot;
    std::array<std::vector<Slot>, size_t(Category::Count)> m_categories;
    NameTable m_names;
};

} // namespace tovrell::treebuilder

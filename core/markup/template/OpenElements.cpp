// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/template/OpenElements.h"

#include "markup/template/IndexLinks.h"

#include <algorithm>

namespace tovrell::treebuilder {

namespace {

// The flag that puts an element into each Category.
constexpr ElementFlag CategoryFlags[] = {Special,          DefaultScopeEdge, ListItemScopeEdge,
                                         ButtonScopeEdge,  TableScopeEdge,   EndsListItemSearch,
                                         SetsInsertionMode};
static_assert(std::size(CategoryFlags) == size_t(Category::Count));

} // namespace

Slot &OpenElements::nearestOfName(Slot slot)
{
    const OpenElement &element = m_elements[slot];
    std::vector<Slot> &nearest =
        element.space == Namespace::Html ? m_nearestHtmlByName : m_nearestForeignByName;
    if (nearest.size() <= element.name)
        nearest.resize(element.name + 1, NoSlot);
    return nearest[element.name];
}

Slot &OpenElements::top(Chain chain, Slot slot)
{
    return chain.below == SameName.below ? nearestOfName(slot) : m_nearestHtml;
}

void OpenElements::link(Chain chain, Slot slot, Slot below, Slot above)
{
    m_elements[slot].*chain.below = below;
    m_elements[slot].*chain.above = above;
    if (below != NoSlot)
        m_elements[below].*chain.above = slot;
    if (above != NoSlot)
        m_elements[above].*chain.below = slot;
    else
        top(chain, slot) = slot;
}

void OpenElements::unlink(Chain chain, Slot slot)
{
    const Slot below = m_elements[slot].*chain.below;
    const Slot above = m_elements[slot].*chain.above;
    if (below != NoSlot)
        m_elements[below].*chain.above = above;
    if (above != NoSlot)
        m_elements[above].*chain.below = below;
    else
        top(chain, slot) = below;
}

Slot OpenElements::push(Tag tag, const QByteArray &name, Namespace space, quint16 flags)
{
    const Slot slot = Slot(m_elements.size());
    m_elements.push_back({m_names.acquire(tag, name), flags, space});
    link(SameName, slot, nearestOfName(slot), NoSlot);
    if (space == Namespace::Html)
        link(HtmlElements, slot, m_nearestHtml, NoSlot);
    for (size_t category = 0; category < m_categories.size(); ++category) {
        if (flags & CategoryFlags[category])
            m_categories[category].push_back(slot);
    }
    return slot;
}

void OpenElements::pop()
{
    const Slot slot = current();
    const OpenElement &element = m_elements[slot];
    unlink(SameName, slot);
    if (element.space == Namespace::Html)
        unlink(HtmlElements, slot);
    for (size_t category = 0; category < m_categories.size(); ++category) {
        if (element.flags & CategoryFlags[category])
            m_categories[category].pop_back();
    }
    m_names.release(element.name);
    m_elements.pop_back();
    // The places of elements removed from under it go with it.
    while (!m_elements.empty() && !m_elements.back().alive)
        m_elements.pop_back();
}

void OpenElements::popUntil(Slot slot)
{
    while (!isEmpty() && current() >= slot)
        pop();
}

void OpenElements::remove(Slot slot)
{
    if (slot == current()) {
        pop();
        return;
    }
    OpenElement &element = m_elements[slot];
    unlink(SameName, slot);
    if (element.space == Namespace::Html)
        unlink(HtmlElements, slot);
    m_names.release(element.name);
    element.alive = false;
    element.belowSame = slot - 1; // NoSlot below the first
}

bool OpenElements::isHtml(Slot slot, Tag tag) const
{
    const OpenElement &element = m_elements[slot];
    return element.space == Namespace::Html && element.name == NameId(tag);
}

Slot OpenElements::below(Slot slot)
{
    return slot == 0 ? NoSlot
                     : liveAtOrBelow(m_elements, slot - 1, &OpenElement::belowSame, NoSlot);
}

Slot OpenElements::nearestHtml(NameId name) const
{
    return name < m_nearestHtmlByName.size() ? m_nearestHtmlByName[name] : NoSlot;
}

Slot OpenElements::nearestForeign(NameId name) const
{
    return name < m_nearestForeignByName.size() ? m_nearestForeignByName[name] : NoSlot;
}

Slot OpenElements::nearest(Category category) const
{
    const std::vector<Slot> &members = m_categories[size_t(category)];
    return members.empty() ? NoSlot : members.back();
}

Slot OpenElements::lowestAbove(Category category, Slot slot) const
{
    const std::vector<Slot> &members = m_categories[size_t(category)];
    const auto found = std::upper_bound(members.begin(), members.end(), slot);
    return found == members.end() ? NoSlot : *found;
}

// A special element moved down keeps its order among the members of its categories: nothing
// special lies between its two places.
void OpenElements::setCategories(Slot slot, Slot replaced)
{
    for (size_t category = 0; category < m_categories.size(); ++category) {
        if (!(m_elements[slot].flags & CategoryFlags[category]))
            continue;
        std::vector<Slot> &members = m_categories[category];
        *std::lower_bound(members.begin(), members.end(), replaced) = slot;
    }
}

void OpenElements::relocate(Slot from, Slot to)
{
    m_elements[to] = m_elements[from];
    pointNeighboursAt(m_elements, to, &OpenElement::belowSame, &OpenElement::aboveSame,
                      nearestOfName(to), NoSlot);
    setCategories(to, from);
}

// Every element in between is one of these now: the formatting element, the survivors and the
// furthest block, in this order, with dead places between them. No survivor has the formatting
// element's name (it is the last of its name in the list, and they come after it), so its
// chain of names is kept by taking it to the furthest block's place; the chain of HTML elements
// is laid anew through the region, in its new order.
void OpenElements::adopt(Slot formatting, const QVarLengthArray<Slot, 3> &survivors,
                         Slot furthestBlock)
{
    const OpenElement copied = m_elements[formatting];
    const bool blockIsHtml = m_elements[furthestBlock].space == Namespace::Html;
    const Slot highestHtml =
        blockIsHtml ? furthestBlock : (survivors.isEmpty() ? formatting : survivors.back());
    const Slot htmlBelow = copied.belowHtml;
    const Slot htmlAbove = m_elements[highestHtml].aboveHtml;

    QVarLengthArray<Slot, 5> htmlOrder;
    Slot free = formatting;
    for (const Slot survivor : survivors) {
        relocate(survivor, free);
        htmlOrder.append(free);
        free = survivor;
    }
    relocate(furthestBlock, free);
    if (blockIsHtml)
        htmlOrder.append(free);

    m_elements[furthestBlock] = copied;
    pointNeighboursAt(m_elements, furthestBlock, &OpenElement::belowSame, &OpenElement::aboveSame,
                      nearestOfName(furthestBlock), NoSlot);
    htmlOrder.append(furthestBlock);

    Slot previous = htmlBelow;
    for (const Slot slot : htmlOrder) {
        m_elements[slot].belowHtml = previous;
        if (previous != NoSlot)
            m_elements[previous].aboveHtml = slot;
        previous = slot;
    }
    m_elements[previous].aboveHtml = htmlAbove;
    if (htmlAbove != NoSlot)
        m_elements[htmlAbove].belowHtml = previous;
    else
        m_nearestHtml = previous;
}

} // namespace tovrell::treebuilder

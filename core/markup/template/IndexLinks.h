// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace tovrell::treebuilder {

// Items that link to each other by their places (indices) in a container, as the stack of open
// elements and the list of active formatting elements do: a place of 32 bits, `none` for no
// place.

// The nearest index at or below `index` whose item is alive, or `none`. Each dead item keeps, in
// `link`, an index below it; the links followed are then pointed at the answer, so that a run of
// dead items is crossed once in all, not at every look.
template <typename Items, typename Item>
quint32 liveAtOrBelow(Items &items, quint32 index, quint32 Item::*link, quint32 none)
{
    quint32 live = index;
    while (live != none && !items[live].alive)
        live = items[live].*link;
    while (index != live) {
        const quint32 next = items[index].*link;
        items[index].*link = live;
        index = next;
    }
    return live;
}

// Points the neighbours of the item just written at `to` (the items before and after it in its
// chain, through `before` and `after`; or, when it is the chain's last, `last`) back at it.
template <typename Items, typename Item>
void pointNeighboursAt(Items &items, quint32 to, quint32 Item::*before, quint32 Item::*after,
                       quint32 &last, quint32 none)
{
    const Item &item = items[to];
    if (item.*before != none)
        items[item.*before].*after = to;
    if (item.*after != none)
        items[item.*after].*before = to;
    else
        last = to;
}

} // namespace tovrell::treebuilder

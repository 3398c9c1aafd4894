// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace tovrell::treebuilder {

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

} // namespace tovrell::treebuilder

// SPDX-License-Identifier: GPL-3.0-or-later
// The adoption agency algorithm, on the stack of open elements and the list of active formatting
// elements alone: which elements it closes, removes, reopens and moves.
#include "markup/template/TreeBuilder.h"

#include <algorithm>

namespace tovrell::treebuilder {

namespace {

constexpr int OuterLoops = 8;
constexpr int InnerLoopsKeepingEntries = 3;

} // namespace

bool TreeBuilder::adoptionAgency(Tag subject)
{
    const Slot current = stack.current();
    if (stack.isHtml(current, subject) && stack[current].entry == NoEntry) {
        stack.pop();
        return false;
    }
    for (int outer = 0; outer < OuterLoops; ++outer) {
        const Entry entry = formatting.lastNamed(subject);
        if (entry == NoEntry)
            return true;
        const Slot element = formatting.slotOf(entry);
        if (element == NoSlot) {
            formatting.remove(entry);
            return false;
        }
        if (element < stack.nearest(Category::DefaultScopeEdge))
            return false; // not in scope
        const Slot furthestBlock = stack.lowestAbove(Category::Special, element);
        if (furthestBlock == NoSlot) {
            stack.popUntil(element);
            formatting.remove(entry);
            return false;
        }
        // From the furthest block down to the formatting element: the first three elements on the
        // list survive (the standard makes new ones like them), the others leave the stack.
        QVarLengthArray<Slot, 3> survivors;
        QVarLengthArray<Entry, 3> survivorEntries;
        int inner = 0;
        for (Slot node = stack.below(furthestBlock); node != element;) {
            Entry nodeEntry = stack[node].entry;
            if (++inner > InnerLoopsKeepingEntries && nodeEntry != NoEntry) {
                formatting.remove(nodeEntry);
                nodeEntry = NoEntry;
            }
            const Slot next = stack.below(node);
            if (nodeEntry == NoEntry) {
                stack.remove(node);
            } else {
                survivors.append(node);
                survivorEntries.append(nodeEntry);
            }
            node = next;
        }
        std::reverse(survivors.begin(), survivors.end()); // lowest first
        std::reverse(survivorEntries.begin(), survivorEntries.end());
        stack.adopt(element, survivors, furthestBlock);
        QVarLengthArray<Slot, 3> movedTo;
        for (qsizetype i = 0; i < survivors.size(); ++i)
            movedTo.append(i == 0 ? element : survivors[i - 1]);
        formatting.adopt(entry, survivorEntries, movedTo, furthestBlock);
    }
    return false;
}

} // namespace tovrell::treebuilder

// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/template/FormattingList.h"

#include "markup/template/IndexLinks.h"

#include <algorithm>

namespace tovrell::treebuilder {

namespace {

// Noah's Ark: no more than this many entries alike since the last marker.
constexpr qsizetype MostAlike = 3;
// A list is compacted when it holds more dead entries than this and than live ones.
constexpr qsizetype FewDead = 64;

} // namespace

FormattingList::Likeness FormattingList::likenessOf(Entry entry) const
{
    return {m_entries[entry].tag, m_entries[entry].attributes};
}

bool FormattingList::afterLastMarker(Entry entry) const
{
    return lastMarker() == NoEntry || entry > lastMarker();
}

void FormattingList::pushMarker()
{
    // The marker's index is taken before the push, so it is the index the marker gets; entry
    // indices grow in list order, which is what afterLastMarker compares.
    m_markers.push_back(Entry(m_entries.size()));
    Item marker;
    marker.marker = true;
    m_entries.push_back(marker);
}

void FormattingList::clearToLastMarker()
{
    // Pops from the end through the last marker, the marker included; with no marker the whole
    // list is emptied.
    while (!m_entries.empty()) {
        const Entry last = Entry(m_entries.size()) - 1;
        const Item item = m_entries.back();
        // Markers sit in no chain or group and dead entries have already left them, so only live
        // formatting entries are unlinked and their stack slots told.
        if (item.alive && !item.marker)
            forget(last);
        // Dead entries were counted when removed, so popping one takes it off the count; markers
        // and live entries leave the count as it is.
        m_dead -= item.alive ? 0 : 1;
        m_entries.pop_back();
        if (item.marker) {
            m_markers.pop_back();
            return;
        }
    }
}

void FormattingList::push(Tag tag, quint64 attributes, Slot slot)
{
    // Example: 150 entries with 80 dead compacts, as 80 > 64 and 80 > 75; with 60 dead it does
    // not. This runs before any index is taken below.
    if (m_dead > FewDead && m_dead > qsizetype(m_entries.size()) / 2)
        compact();
    const Alike &before = m_alike[{tag, attributes}];
    qsizetype sinceMarker = 0;
    // The group is in list order, so the entries since the last marker are its trailing ones.
    // Example: group [2, 9, 11, 14] with the last marker at 8 counts 3 and removes before[1],
    // entry 9.
    while (sinceMarker < before.size() && afterLastMarker(before[before.size() - 1 - sinceMarker]))
        ++sinceMarker;
    if (sinceMarker >= MostAlike)
        remove(before[before.size() - sinceMarker]);

    const Entry entry = Entry(m_entries.size());
    Item item;
    item.tag = tag;
    item.slot = slot;
    item.attributes = attributes;
    // Chaining to the previous entry of this tag keeps lastNamed and the adoption agency's search
    // to one lookup.
    item.before = m_lastOfTag[size_t(tag)];
    m_entries.push_back(item);
    if (item.before != NoEntry)
        m_entries[item.before].after = entry;
    m_lastOfTag[size_t(tag)] = entry;
    m_alike[{tag, attributes}].append(entry);
    m_stack.setEntry(slot, entry);
}

Entry FormattingList::lastNamed(Tag tag) const
{
    const Entry last = m_lastOfTag[size_t(tag)];
    // The chain's last entry is the latest of its tag, so if it lies before the last marker no
    // entry of that tag follows the marker.
    return last != NoEntry && afterLastMarker(last) ? last : NoEntry;
}

Slot FormattingList::slotOf(Entry entry) const
{
    const Slot slot = m_entries[entry].slot;
    // A slot above the current one has been popped; a live slot naming another entry now holds a
    // different element.
    if (slot == NoSlot || m_stack.isEmpty() || slot > m_stack.current())
        return NoSlot;
    return m_stack[slot].alive && m_stack[slot].entry == entry ? slot : NoSlot;
}

void FormattingList::forget(Entry entry)
{
    const Item &item = m_entries[entry];
    // Unlinks it from its tag's chain; when it was the chain's end, the chain's end moves back to
    // the entry before it.
    if (item.before != NoEntry)
        m_entries[item.before].after = item.after;
    if (item.after != NoEntry)
        m_entries[item.after].before = item.before;
    else
        m_lastOfTag[size_t(item.tag)] = item.before;
    const Likeness likeness = likenessOf(entry);
    Alike &group = m_alike[likeness];
    // The entry must be in its group, as find's result is erased unchecked.
    group.erase(std::find(group.begin(), group.end(), entry));
    if (group.isEmpty())
        m_alike.remove(likeness);
    if (const Slot slot = slotOf(entry); slot != NoSlot)
        m_stack.setEntry(slot, NoEntry);
}

void FormattingList::remove(Entry entry)
{
    forget(entry);
    // The dead entry stays in place, so the indices of the entries after it, held by the stack and
    // the chains, stay right.
    Item &item = m_entries[entry];
    item.alive = false;
    item.before = entry - 1; // NoEntry before the first
    ++m_dead;
}

void FormattingList::compact()
{
    // Maps each live entry, markers included, to its new index; dead ones map to NoEntry. Example:
    // alive flags [yes, no, yes] give [0, NoEntry, 1].
    std::vector<Entry> moved(m_entries.size(), NoEntry);
    Entry next = 0;
    for (Entry entry = 0; entry < moved.size(); ++entry) {
        if (m_entries[entry].alive)
            moved[entry] = next++;
    }
    const auto movedTo = [&](Entry entry) { return entry == NoEntry ? NoEntry : moved[entry]; };
    for (Entry entry = 0; entry < moved.size(); ++entry) {
        if (moved[entry] == NoEntry)
            continue;
        Item item = m_entries[entry];
        if (!item.marker) {
            if (slotOf(entry) != NoSlot)
                m_stack.setEntry(item.slot, moved[entry]);
            item.before = movedTo(item.before);
            item.after = movedTo(item.after);
        }
        m_entries[moved[entry]] = item;
    }
    m_entries.resize(next);
    for (Entry &last : m_lastOfTag)
        last = movedTo(last);
    for (Entry &marker : m_markers)
        marker = moved[marker];
    for (Alike &group : m_alike) {
        for (Entry &entry : group)
            entry = moved[entry];
    }
    m_dead = 0;
}

QVarLengthArray<Entry, 8> FormattingList::toReopen()
{
    QVarLengthArray<Entry, 8> entries;
    const auto liveAt = [this](Entry entry) {
        return entry == NoEntry ? NoEntry : liveAtOrBelow(m_entries, entry, &Item::before, NoEntry);
    };
    // Walks down over dead entries until a marker or an entry still on the stack. Example:
    // [marker, b on the stack, i popped, u popped] collects u then i, reversed to i, u.
    for (Entry entry = liveAt(Entry(m_entries.size()) - 1);
         entry != NoEntry && !m_entries[entry].marker && slotOf(entry) == NoSlot;
         entry = liveAt(entry - 1))
        entries.append(entry);
    std::reverse(entries.begin(), entries.end());
    return entries;
}

void FormattingList::reopened(Entry entry, Slot slot)
{
    m_entries[entry].slot = slot;
    m_stack.setEntry(slot, entry);
}

// Writes an entry that was at `from` to the free place `to`, with the links to it: nothing of its
// name or likeness lies between the two places.
void FormattingList::place(Item item, Entry from, Entry to)
{
    m_entries[to] = item;
    pointNeighboursAt(m_entries, to, &Item::before, &Item::after, m_lastOfTag[size_t(item.tag)],
                      NoEntry);
    Alike &group = m_alike[{item.tag, item.attributes}];
    *std::find(group.rbegin(), group.rend(), from) = to;
    m_stack.setEntry(item.slot, to);
}

// By the order the two lists keep (the entries of elements in the stack come in the stack's
// order, and only the survivors' entries lie between the formatting element's and the last
// survivor's), this is the standard's "insert at the bookmark".
void FormattingList::adopt(Entry formatting, const QVarLengthArray<Entry, 3> &survivors,
                           const QVarLengthArray<Slot, 3> &survivorSlots, Slot copySlot)
{
    Item copy = m_entries[formatting];
    copy.slot = copySlot;
    // Example: formatting at 3, survivors 5 and 7: 5 moves to 3, 7 to 5, and the copy takes 7.
    Entry free = formatting;
    for (qsizetype i = 0; i < survivors.size(); ++i) {
        Item survivor = m_entries[survivors[i]];
        survivor.slot = survivorSlots[i];
        place(survivor, survivors[i], free);
        free = survivors[i];
    }
    place(copy, formatting, free);
}

} // namespace tovrell::treebuilder

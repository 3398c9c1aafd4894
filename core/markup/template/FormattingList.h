// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "markup/template/OpenElements.h"

#include <QHash>
#include <QVarLengthArray>
#include <array>
#include <vector>

namespace tovrell::treebuilder {

// The list of active formatting elements: the formatting elements (a, b, font, ...) that are
// open or still to be reopened, and the markers that templates, cells, captions and applets put
// between them. Each entry knows its element's place on the stack and the stack knows the
// entry, so neither is searched for. An entry is in the stack when the element at its place
// names it again: the stack forgets an entry by popping the element.
//
// Entries leave the middle of the list (the adoption agency, Noah's Ark) by being marked dead;
// Noah's Ark finds the entries like a new one through a table of them, and the adoption agency
// the last entry of a name through a chain of entries of that name.
class FormattingList
{
public:
    explicit FormattingList(OpenElements &stack) : m_stack(stack) {}

    void pushMarker();
    void clearToLastMarker();
    // Adds the element just pushed at `slot`, after Noah's Ark: a fourth entry like three
    // others since the last marker takes the place of the earliest.
    void push(Tag tag, quint64 attributes, Slot slot);
    // The last entry with that name since the last marker, or NoEntry.
    Entry lastNamed(Tag tag) const;
    // Where its element is on the stack, or NoSlot when it is not.
    Slot slotOf(Entry entry) const;
    bool contains(Entry entry) const
    {
        return entry < m_entries.size() && m_entries[entry].alive && !m_entries[entry].marker;
    }
    Tag tag(Entry entry) const { return m_entries[entry].tag; }
    quint64 attributes(Entry entry) const { return m_entries[entry].attributes; }
    void remove(Entry entry);
    // The entries whose elements "reconstruct the active formatting elements" reopens, in their
    // order: those after the last one in the stack or the last marker.
    QVarLengthArray<Entry, 8> toReopen();
    void reopened(Entry entry, Slot slot);
    // The adoption agency's rearrangement, after the stack's: the survivors' entries
    // (`survivors`, in the list's order, which is the stack's; their elements now at
    // `survivorSlots`) each move down to the place of the one before them, and the formatting
    // element's copy, at `copySlot` on the stack, comes right after the last survivor.
    void adopt(Entry formatting, const QVarLengthArray<Entry, 3> &survivors,
               const QVarLengthArray<Slot, 3> &survivorSlots, Slot copySlot);

private:
    struct Item
    {
        Tag tag = Tag::Other;
        bool marker = false;
        bool alive = true;
        Slot slot = NoSlot;
        quint64 attributes = 0; // AttributeFacts::fingerprint
        // The entries of the same name before and after it; a dead entry's `before` leads
        // towards the live one before it.
        Entry before = NoEntry;
        Entry after = NoEntry;
    };
    // The entries with a name and attributes, in the list's order: Noah's Ark counts those since
    // the last marker.
    struct Likeness
    {
        Tag tag;
        quint64 attributes;

        bool operator==(const Likeness &other) const
        {
            return tag == other.tag && attributes == other.attributes;
        }
    };
    friend size_t qHash(const Likeness &likeness, size_t seed)
    {
        return qHashMulti(seed, quint16(likeness.tag), likeness.attributes);
    }
    using Alike = QVarLengthArray<Entry, 4>;

    Likeness likenessOf(Entry entry) const;
    Alike &alike(Entry entry) { return m_alike[likenessOf(entry)]; }
    void forget(Entry entry); // out of the chains and the table; its element off the list
    // Drops the dead entries once they are most of the list. Every index changes, so this is
    // done only at the start of a push, when no caller holds one.
    void compact();
    void place(Item item, Entry from, Entry to);
    Entry lastMarker() const { return m_markers.empty() ? NoEntry : m_markers.back(); }
    bool afterLastMarker(Entry entry) const;

    OpenElements &m_stack;
    std::vector<Item> m_entries;
    std::vector<Entry> m_markers;
    qsizetype m_dead = 0;
    std::array<Entry, size_t(Tag::Count)> m_lastOfTag = filledWithNoEntry();
    QHash<Likeness, Alike> m_alike;

    static std::array<Entry, size_t(Tag::Count)> filledWithNoEntry()
    {
        std::array<Entry, size_t(Tag::Count)> entries;
        entries.fill(NoEntry);
        return entries;
    }
};

} // namespace tovrell::treebuilder

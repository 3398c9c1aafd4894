// SPDX-License-Identifier: GPL-3.0-or-later
#include "markup/template/NameTable.h"

namespace tovrell::treebuilder {

namespace {

constexpr NameId FirstOwnId = NameId(Tag::Count);

} // namespace

NameId NameTable::find(Tag tag, const QByteArray &name) const
{
    // A known tag's number is its Tag. An Other name gives NoName at once when no own name is
    // held.
    if (tag != Tag::Other || m_ids.isEmpty())
        return tag == Tag::Other ? NoName : NameId(tag);
    return m_ids.value(name, NoName);
}

NameId NameTable::acquire(Tag tag, const QByteArray &name)
{
    if (tag != Tag::Other)
        return NameId(tag);
    // operator[] adds the name as NoName when it is new, and `id` refers to the stored value, so
    // assigning to it records the number.
    NameId &id = m_ids[name];
    if (id == NoName) {
        if (m_free.empty()) {
            // Own numbers start after Tag::Count, so they never collide with a Tag's. Their index
            // in m_names is the id less FirstOwnId.
            id = FirstOwnId + NameId(m_names.size());
            m_names.push_back(name);
            m_openCounts.push_back(0);
        } else {
            id = m_free.back();
            m_free.pop_back();
            m_names[id - FirstOwnId] = name;
        }
    }
    ++m_openCounts[id - FirstOwnId];
    return id;
}

void NameTable::release(NameId id)
{
    // Known tags are not counted. The last release drops the name from the map and frees its
    // number for reuse.
    if (id < FirstOwnId || --m_openCounts[id - FirstOwnId] > 0)
        return;
    m_ids.remove(m_names[id - FirstOwnId]);
    m_names[id - FirstOwnId] = QByteArray();
    m_free.push_back(id);
}

} // namespace tovrell::treebuilder

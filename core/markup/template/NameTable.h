// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "markup/template/ElementNames.h"

#include <QByteArray>
#include <QHash>
#include <vector>

namespace tovrell::treebuilder {

// A number for an element's name: a known name's is its Tag's; any other name open on the
// stack has one of its own while it is open.
using NameId = quint32;
inline constexpr NameId NoName = 0; // Tag::Other: a name no open element has

class NameTable
{
public:
    // The name's number, or NoName when no open element has it.
    NameId find(Tag tag, const QByteArray &name) const;
    // The name's number, kept for one more open element.
    NameId acquire(Tag tag, const QByteArray &name);
    // One open element of the name less; the last gives its number back.
    void release(NameId id);

private:
    QHash<QByteArray, NameId> m_ids;
    std::vector<QByteArray> m_names; // by id, less Tag::Count
    std::vector<quint32> m_openCounts;
    std::vector<NameId> m_free;
};

} // namespace tovrell::treebuilder

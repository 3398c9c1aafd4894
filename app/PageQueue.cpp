// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageQueue.h"

namespace tovrell::gui {

PageQueue::PageQueue(const QStringList &pages) : m_pages(pages) {}

QString PageQueue::current() const
{
    return m_index < count() ? m_pages.at(m_index) : QString();
}

bool PageQueue::advance()
{
    if (m_index < count())
        ++m_index;
    return m_index < count();
}

} // namespace tovrell::gui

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
    // m_index never passes count(), so a used-up queue stays used up and keeps returning false.
    if (m_index < count())
        ++m_index;
    return m_index < count();
}

QStringList PageQueue::remaining() const
{
    return m_index < count() ? m_pages.mid(m_index + 1) : QStringList();
}

void PageQueue::takeRemaining()
{
    // Dropping the later pages makes the next advance end the queue.
    if (m_index < count())
        m_pages.resize(m_index + 1);
}

} // namespace tovrell::gui

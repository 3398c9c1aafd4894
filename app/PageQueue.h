// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace tovrell::gui {

// The pages the wizard was started on (from the command line or the file manager), taken one
// after another: the wizard works on the current one, and Finish moves to the next.
class PageQueue
{
public:
    PageQueue() = default;
    explicit PageQueue(const QStringList &pages);

    const QStringList &pages() const { return m_pages; }
    int count() const { return m_pages.size(); }
    bool isEmpty() const { return m_pages.isEmpty(); }
    // The current page's place, counted from 0; count() once every page has been taken.
    int index() const { return m_index; }
    // The current page, or an empty path once every page has been taken (or none was given).
    QString current() const;
    // Moves to the next page; false when there is none, and the queue is then used up.
    bool advance();
    // The pages after the current one.
    QStringList remaining() const;
    // The pages after the current one are taken all at once: the current one is the last.
    void takeRemaining();

private:
    QStringList m_pages;
    int m_index = 0;
};

} // namespace tovrell::gui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "PageJob.h"

#include <QtConcurrentRun>
#include <utility>

namespace tovrell::gui {

PageJob::PageJob(QObject *parent) : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &PageJob::deliver);
}

PageJob::~PageJob()
{
    m_future.waitForFinished();
}

void PageJob::start(std::function<void()> work)
{
    Q_ASSERT(!m_running);
    m_running = true;
    m_future = QtConcurrent::run(std::move(work));
    m_watcher.setFuture(m_future);
}

void PageJob::finishNow()
{
    if (!m_running)
        return;
    m_future.waitForFinished();
    deliver();
}

// Runs once per piece of work: from the watcher, or from finishNow before the watcher's turn
// comes (the watcher's word about work already delivered may arrive after the next has started).
void PageJob::deliver()
{
    if (!m_running || !m_future.isFinished())
        return;
    m_future = {};
    m_running = false;
    emit finished();
}

} // namespace tovrell::gui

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

void PageJob::startWork(std::function<void()> work, std::function<void()> done)
{
    Q_ASSERT(!m_running);
    m_running = true;
    m_done = std::move(done);
    m_error = nullptr;
    m_future = QtConcurrent::run([this, work = std::move(work)] {
        try {
            work();
        } catch (...) { // out of memory, a failed read: the owner's error handler shows it
            m_error = std::current_exception();
        }
    });
    m_watcher.setFuture(m_future);
}

void PageJob::finishNow()
{
    if (!m_running)
        return;
    m_future.waitForFinished();
    deliver();
}

void PageJob::complete()
{
    const std::function<void()> done = std::exchange(m_done, {});
    if (const std::exception_ptr error = std::exchange(m_error, nullptr))
        std::rethrow_exception(error);
    if (done)
        done();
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "ApplyJob.h"

#include <QThread>
#include <QtConcurrentRun>
#include <utility>

namespace tovrell::gui {

ApplyJob::ApplyJob(QObject *parent) : QObject(parent)
{
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &ApplyJob::deliver);
}

ApplyJob::~ApplyJob()
{
    m_future.waitForFinished();
}

void ApplyJob::start(const QString &path, tovrell::TargetKind kind, const QByteArray &headText)
{
    Q_ASSERT(!m_running);
    m_running = true;
    m_result = {};
    QThread *owner = thread();
    m_future = QtConcurrent::run([path, kind, headText, owner] {
        tovrell::PageWriteResult result;
        try {
            result = tovrell::applyHead(path, kind, headText);
        } catch (const std::exception &error) { // out of memory, say
            result = tovrell::PageWriteResult::of(tovrell::PageWriteResult::Outcome::Failed, path);
            result.error = QString::fromUtf8(error.what());
        }
        // Made here without a parent, the file belongs to this worker until handed over.
        if (result.written)
            result.written->moveToThread(owner);
        return result;
    });
    m_watcher.setFuture(m_future);
}

void ApplyJob::finishNow()
{
    if (!m_running)
        return;
    m_future.waitForFinished();
    deliver();
}

// Runs once per write: from the watcher, or from finishNow before the watcher's turn comes
// (the watcher's word about a write already delivered may arrive after the next has started).
void ApplyJob::deliver()
{
    if (!m_running || !m_future.isFinished())
        return;
    m_result = m_future.takeResult();
    m_future = {};
    m_running = false;
    emit finished();
}

tovrell::PageWriteResult ApplyJob::takeResult()
{
    return std::move(m_result);
}

} // namespace tovrell::gui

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
    m_outcome = {};
    QThread *owner = thread();
    m_future = QtConcurrent::run([path, kind, headText, owner] {
        Outcome outcome;
        try {
            outcome.written = tovrell::applyHead(path, kind, headText);
            // Made here without a parent, the file belongs to this worker until handed over.
            if (outcome.written)
                outcome.written->moveToThread(owner);
        } catch (...) {
            outcome.error = std::current_exception();
        }
        return outcome;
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
    m_outcome = m_future.takeResult();
    m_future = {};
    m_running = false;
    emit finished();
}

std::unique_ptr<QFile> ApplyJob::takeWritten()
{
    if (m_outcome.error)
        std::rethrow_exception(std::exchange(m_outcome.error, nullptr));
    return std::move(m_outcome.written);
}

} // namespace tovrell::gui

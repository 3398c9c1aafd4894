#pragma once

#include "head/ApplyHead.h"

#include <QFile>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <exception>
#include <memory>

namespace tovrell::gui {

// Writes the head into the page (tovrell::applyHead) on a worker thread, so the window keeps
// answering while a page of many megabytes is written, and hands the outcome back to the
// thread that owns the job. One write at a time. The job waits for a running write when it is
// destroyed, so the page is never left half written and no outcome reaches a destroyed owner.
class ApplyJob : public QObject
{
    Q_OBJECT

public:
    explicit ApplyJob(QObject *parent = nullptr);
    ~ApplyJob() override;

    // Starts the write; `finished` follows, from the event loop. Not while one is running.
    void start(const QString &path, tovrell::TargetKind kind, const QByteArray &headText);
    // True from start until `finished` has been emitted.
    bool isRunning() const { return m_running; }
    // Waits for a running write to end and emits `finished` before returning.
    void finishNow();

    // After `finished`: the written file (as applyHead returns it, owned by this thread), or
    // the error the write threw, thrown again here.
    std::unique_ptr<QFile> takeWritten();

signals:
    void finished();

private:
    struct Outcome
    {
        std::unique_ptr<QFile> written;
        std::exception_ptr error;
    };

    void deliver();

    QFuture<Outcome> m_future;
    QFutureWatcher<Outcome> m_watcher;
    Outcome m_outcome;
    bool m_running = false;
};

} // namespace tovrell::gui

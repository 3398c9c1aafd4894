// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "head/ApplyHead.h"

#include <QFile>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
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

    // After `finished`: how the write ended, its file (if any) owned by this thread.
    tovrell::PageWriteResult takeResult();

signals:
    void finished();

private:
    void deliver();

    QFuture<tovrell::PageWriteResult> m_future;
    QFutureWatcher<tovrell::PageWriteResult> m_watcher;
    tovrell::PageWriteResult m_result;
    bool m_running = false;
};

} // namespace tovrell::gui

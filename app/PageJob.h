// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <functional>

namespace tovrell::gui {

// Runs a piece of work on the user's page (reading it at Done, writing it at Apply) on a worker
// thread, so the window keeps answering while a page of any size is read or written, and says
// when it has ended, from the event loop of the thread that owns the job. One piece at a time.
// The job waits for running work when it is destroyed, so a page is never left half written
// and no outcome reaches a destroyed owner. The work keeps its outcome where its owner reads
// it once `finished` has come; an object it makes is moved to the owner's thread by the work.
class PageJob : public QObject
{
    Q_OBJECT

public:
    explicit PageJob(QObject *parent = nullptr);
    ~PageJob() override;

    // Starts the work; `finished` follows, from the event loop. Not while work is running.
    void start(std::function<void()> work);
    // True from start until `finished` has been emitted.
    bool isRunning() const { return m_running; }
    // Waits for running work to end and emits `finished` before returning.
    void finishNow();

signals:
    void finished();

private:
    void deliver();

    QFuture<void> m_future;
    QFutureWatcher<void> m_watcher;
    bool m_running = false;
};

} // namespace tovrell::gui

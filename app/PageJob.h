// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tovrell::gui {

// Runs a piece of work on the user's page (reading it, writing it, putting it back) on a worker
// thread, so the window keeps answering while a page of any size is read or written. One piece
// at a time. Once the work has ended, `finished` comes from the event loop of the thread that
// owns the job; the owner then calls complete(), which hands the work's result to the `done` it
// was started with, or throws again what the work threw, for the owner's one error handler.
// The job waits for running work when it is destroyed, so a page is never left half written.
class PageJob : public QObject
{
    Q_OBJECT

public:
    explicit PageJob(QObject *parent = nullptr);
    ~PageJob() override;

    // Starts `work` (a callable returning a result) on a worker thread; `done` takes the result on
    // the owner's thread. Not while work is running.
    template <typename Work, typename Done> void start(Work work, Done done)
    {
        auto result = std::make_shared<std::optional<decltype(work())>>();
        startWork([result, work] { result->emplace(work()); },
                  [result, done] { done(std::move(**result)); });
    }

    // True from start until `finished` has been emitted.
    bool isRunning() const { return m_running; }
    // Waits for running work to end and emits `finished` before returning.
    void finishNow();
    // The owner's part of work that has ended: `done` with its result, or what it threw.
    void complete();

signals:
    void finished();

private:
    void startWork(std::function<void()> work, std::function<void()> done);
    void deliver();

    QFuture<void> m_future;
    QFutureWatcher<void> m_watcher;
    bool m_running = false;
    std::function<void()> m_done;
    std::exception_ptr m_error; // written by the work, read once it has ended
};

} // namespace tovrell::gui

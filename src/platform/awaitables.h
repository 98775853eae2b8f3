#pragma once

// What a Task can wait on. Every awaitable here resumes the waiting coroutine on the Qt
// main thread, where all application state lives.

#include "platform/serial_queue.h"
#include "platform/task.h"
#include "platform/worker_pool.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stop_token>
#include <type_traits>
#include <utility>

namespace async_detail {

inline void resumeOnMainThread(std::coroutine_handle<> h)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
}

// Runs `work` through `post` (a pool or a queue), then resumes on the main thread.
template <typename F, typename Post>
class OffMainThread {
public:
    using Result = std::invoke_result_t<F&>;

    OffMainThread(F work, Post post) : work_(std::move(work)), post_(std::move(post)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        post_([this, h] {
            try {
                if constexpr (std::is_void_v<Result>)
                    work_();
                else
                    outcome_.value.emplace(work_());
            } catch (...) {
                outcome_.failure = std::current_exception();
            }
            resumeOnMainThread(h);
        });
    }
    Result await_resume() { return outcome_.take(); }

private:
    F work_;
    Post post_;
    Caught<Result> outcome_;
};

} // namespace async_detail

// Waits `duration` on the main thread's event loop. A cancelled task wakes at the next turn
// of the loop instead: one that sleeps in a loop would otherwise outlive its owner by a
// whole sleep, keeping all it holds, or for good once the loop stops.
class Sleep {
public:
    explicit Sleep(std::chrono::milliseconds duration) : duration_(duration) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const
    {
        // A child of the application, so a timer still waiting when it ends goes with it.
        auto* timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        wake_->waiting = h;
        wake_->timer = timer;
        QObject::connect(timer, &QTimer::timeout, timer, [wake = wake_, timer] {
            timer->deleteLater();
            if (const std::coroutine_handle<> waiting = std::exchange(wake->waiting, nullptr))
                waiting.resume();
        });
        timer->start(duration_);
    }
    void bindParent(task_detail::StateBase& parent) const
    {
        parent.cancelAwaited = [wake = wake_] {
            if (wake->timer) {
                wake->timer->stop();
                wake->timer->deleteLater();
            }
            if (const std::coroutine_handle<> waiting = std::exchange(wake->waiting, nullptr))
                async_detail::resumeOnMainThread(waiting);
        };
    }
    void await_resume() const noexcept {}

private:
    struct Wake {
        std::coroutine_handle<> waiting;
        QPointer<QTimer> timer;
    };
    std::chrono::milliseconds duration_;
    std::shared_ptr<Wake> wake_ = std::make_shared<Wake>();
};

inline Sleep sleepFor(std::chrono::milliseconds duration)
{
    return Sleep(duration);
}

// GCC 12 destroys a lambda written inside the co_await expression once too often: a capture
// that owns something (a copied QImage, QString or list) is then released twice. Capture by
// reference or plain values (pointers, numbers), or name the lambda before the co_await.

// Runs `work` on a thread of `pool`: the worker pool, or the long-work pool for a job that
// runs as long as its media.
template <typename F>
auto onWorker(F work, QThreadPool* pool = &workerPool())
{
    auto post = [pool](auto job) { pool->start(std::move(job)); };
    return async_detail::OffMainThread<F, decltype(post)>(std::move(work), post);
}

// Runs `work` on a serial queue: jobs of one queue run one at a time, in order.
template <typename F>
auto onQueue(SerialQueue& queue, F work)
{
    auto post = [&queue](auto job) { queue.post(std::move(job)); };
    return async_detail::OffMainThread<F, decltype(post)>(std::move(work), post);
}

namespace async_detail {

// Runs `work(stop)` on a pool. Cancelling the awaiting task requests the stop at once, so
// the work can end early; the task itself still ends with TaskCancelled.
template <typename F>
class StoppableWork {
public:
    using Result = std::invoke_result_t<F&, std::stop_token>;

    StoppableWork(F work, QThreadPool* pool) : work_(std::move(work)), pool_(pool) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h)
    {
        pool_->start([this, h] {
            try {
                if constexpr (std::is_void_v<Result>)
                    work_(stop_.get_token());
                else
                    outcome_.value.emplace(work_(stop_.get_token()));
            } catch (...) {
                outcome_.failure = std::current_exception();
            }
            resumeOnMainThread(h);
        });
    }
    Result await_resume() { return outcome_.take(); }
    void bindParent(task_detail::StateBase& parent)
    {
        parent.cancelAwaited = [stop = stop_]() mutable { stop.request_stop(); };
    }

private:
    F work_;
    QThreadPool* pool_;
    std::stop_source stop_;
    Caught<Result> outcome_;
};

} // namespace async_detail

// Runs `work`, called with a std::stop_token, on a thread of `pool`; the token is stopped
// when the awaiting task is cancelled. Never Qt's global pool for long work: the main
// thread's painting waits there for pieces of itself.
template <typename F>
auto onStoppableWorker(F work, QThreadPool* pool = &workerPool())
{
    return async_detail::StoppableWork<F>(std::move(work), pool);
}

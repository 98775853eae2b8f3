#pragma once

// Work the user waits for, done on a worker thread while the calling thread keeps its event
// loop going: windows repaint and timers run, but user input and the local sockets that
// carry requests wait until the work is done, as they would behind a busy main thread. A
// command stays synchronous for its caller, and nothing can change what it works on.

#include "platform/quit_request.h"
#include "platform/task.h"
#include "platform/worker_pool.h"

#include <QEventLoop>
#include <QThreadPool>

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

// Runs `work` on a thread of the worker pool and returns what it returns, or throws what it
// throws; never before `work` has ended, as it may use what the caller lends it. Call it from
// a thread with an event loop that is not one of the worker pool's. Work that may take long
// should read quitRequested() between its pieces and stop: once the application quits, the
// caller waits for it without an event loop. So `work` never waits for the calling thread
// (a blocking queued call, a wait on something only that thread finishes): after a quit
// nothing would run it, and neither would ever end.
template <typename F>
std::invoke_result_t<F&> runHoldingInput(F work)
{
    using Result = std::invoke_result_t<F&>;
    // Shared with the job, so its last steps never touch a frame that has returned.
    struct Shared {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        Caught<Result> outcome;
    };
    const auto shared = std::make_shared<Shared>();
    bool ended = false; // set on this thread, by the job's last call
    QEventLoop loop;
    workerPool().start([&work, &loop, &ended, shared] {
        Caught<Result> outcome;
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                outcome.value.emplace(work());
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        // Queued: the loop may not be running yet, and is left only on its own thread. Posted
        // before `done`, while the caller still waits and the loop exists.
        QMetaObject::invokeMethod(
            &loop,
            [&loop, &ended] {
                ended = true;
                loop.quit();
            },
            Qt::QueuedConnection);
        const std::lock_guard lock(shared->mutex);
        shared->outcome = std::move(outcome);
        shared->done = true;
        shared->finished.notify_all();
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    // Left before the job's call: the application quits, which makes every later event loop
    // return at once. The work hears of the quit and is waited for here.
    if (!ended)
        requestQuit();
    std::unique_lock lock(shared->mutex);
    shared->finished.wait(lock, [&shared] { return shared->done; });
    return shared->outcome.take();
}

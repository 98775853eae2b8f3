#pragma once

// Work the user waits for, done on a worker thread while the calling thread keeps its event
// loop going: windows repaint and timers run, but user input and the local sockets that
// carry requests wait until the work is done, as they would behind a busy main thread. A
// command stays synchronous for its caller, and nothing can change what it works on.

#include "platform/task.h"
#include "platform/worker_pool.h"

#include <QEventLoop>
#include <QThreadPool>

#include <exception>
#include <type_traits>
#include <utility>

// Runs `work` on a thread of the worker pool and returns what it returns, or throws what it
// throws. Call it from a thread with an event loop that is not one of the worker pool's.
template <typename F>
std::invoke_result_t<F&> runHoldingInput(F work)
{
    using Result = std::invoke_result_t<F&>;
    Caught<Result> outcome;
    QEventLoop loop;
    workerPool().start([&work, &outcome, &loop] {
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                outcome.value.emplace(work());
        } catch (...) {
            outcome.failure = std::current_exception();
        }
        // Queued: the loop may not be running yet, and is left only on its own thread.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    return outcome.take();
}

#pragma once

// Task<T>: the coroutine every flow of the program is written as. A task starts at once,
// runs on the Qt main thread and suspends on the awaitables of "platform/awaitables.h"; each
// of them resumes it on the main thread again. A cancelled task throws TaskCancelled at its
// next resume, so a flow never goes on after its window or its caller gave up.

#include <QObject>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

class TaskCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "The task was cancelled."; }
};

namespace task_detail {

// What a running coroutine and its Task handles share; it outlives the coroutine frame.
struct StateBase {
    bool done = false;
    bool cancelled = false;
    std::exception_ptr error;
    std::coroutine_handle<> continuation;
    std::function<void()> cancelAwaited; // cancels the child task being awaited, if any

    void cancel()
    {
        cancelled = true;
        if (cancelAwaited)
            cancelAwaited();
    }
    void throwIfCancelled() const
    {
        if (cancelled)
            throw TaskCancelled();
    }
};

template <typename T>
struct State : StateBase {
    std::optional<T> value;
};

template <>
struct State<void> : StateBase {
};

template <typename T>
class PromiseBase;

// Wraps every awaitable so that cancellation is checked when the coroutine resumes.
template <typename Awaitable>
struct Checked {
    Awaitable inner;
    StateBase* state;

    bool await_ready() { return inner.await_ready(); }
    template <typename Promise>
    auto await_suspend(std::coroutine_handle<Promise> h)
    {
        return inner.await_suspend(h);
    }
    decltype(auto) await_resume()
    {
        state->throwIfCancelled();
        return inner.await_resume();
    }
};

} // namespace task_detail

template <typename T = void>
class Task;

namespace task_detail {

template <typename T>
class PromiseBase {
public:
    std::shared_ptr<State<T>> state = std::make_shared<State<T>>();

    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename Promise>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> h) noexcept
        {
            auto keep = h.promise().state;
            keep->done = true;
            keep->cancelAwaited = nullptr;
            std::coroutine_handle<> next = std::exchange(keep->continuation, nullptr);
            h.destroy();
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }

    void unhandled_exception() { state->error = std::current_exception(); }

    template <typename Awaitable>
    auto await_transform(Awaitable&& awaitable)
    {
        using A = std::remove_cvref_t<Awaitable>;
        if constexpr (requires { awaitable.bindParent(*state); }) {
            awaitable.bindParent(*state);
        }
        state->throwIfCancelled();
        return Checked<A>{std::forward<Awaitable>(awaitable), state.get()};
    }
};

} // namespace task_detail

namespace task_detail {

// What Task<T> and Task<void> share: a handle on the state of one running coroutine.
template <typename T>
class TaskHandle {
public:
    bool isDone() const { return state_ && state_->done; }
    bool isCancelled() const { return state_ && state_->cancelled; }
    // Asks the task to stop; it throws TaskCancelled at its next resume.
    void cancel() const
    {
        if (state_ && !state_->done)
            state_->cancel();
    }
    // Cancels the task when `context` is destroyed, so a late result never reaches it.
    void cancelWith(QObject* context) const { QObject::connect(context, &QObject::destroyed, canceller()); }

    // Awaiting a task: the awaiting coroutine resumes when it finishes.
    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(std::coroutine_handle<> h) const { state_->continuation = h; }
    void bindParent(StateBase& parent) const { parent.cancelAwaited = canceller(); }

protected:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<State<T>> s) : state_(std::move(s)) {}

    void rethrowIfFailed() const
    {
        if (!isDone())
            throw std::logic_error("Task::result() called before the task finished");
        if (state_->error)
            std::rethrow_exception(state_->error);
    }

    std::shared_ptr<State<T>> state_;

private:
    std::function<void()> canceller() const
    {
        return [weak = std::weak_ptr<State<T>>(state_)] {
            if (auto s = weak.lock(); s && !s->done)
                s->cancel();
        };
    }
};

} // namespace task_detail

template <typename T>
class Task : public task_detail::TaskHandle<T> {
public:
    struct promise_type : task_detail::PromiseBase<T> {
        Task get_return_object() { return Task(this->state); }
        template <typename U>
        void return_value(U&& v)
        {
            this->state->value.emplace(std::forward<U>(v));
        }
    };

    Task() = default;

    // The result of a finished task; rethrows its exception.
    T result() const
    {
        this->rethrowIfFailed();
        return *this->state_->value;
    }
    T await_resume() const { return result(); }

private:
    using task_detail::TaskHandle<T>::TaskHandle;
};

template <>
class Task<void> : public task_detail::TaskHandle<void> {
public:
    struct promise_type : task_detail::PromiseBase<void> {
        Task get_return_object() { return Task(this->state); }
        void return_void() {}
    };

    Task() = default;

    void result() const { rethrowIfFailed(); }
    void await_resume() const { result(); }

private:
    using task_detail::TaskHandle<void>::TaskHandle;
};

// What an awaited step of a flow gave: its value, or the failure it ended with, so the flow
// can handle the failure after the catch (no co_await is allowed inside one).
template <typename T>
struct Caught {
    std::optional<T> value;
    std::exception_ptr failure;

    explicit operator bool() const { return !failure; }
    // The value, or the failure thrown again.
    T take()
    {
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*value);
    }
};

template <>
struct Caught<void> {
    std::exception_ptr failure;

    explicit operator bool() const { return !failure; }
    void take() const
    {
        if (failure)
            std::rethrow_exception(failure);
    }
};

// Awaits `step` and catches what it throws. Cancelling is no failure: TaskCancelled still
// ends the awaiting flow, which must not touch anything once its owner is gone.
template <typename T>
Task<Caught<T>> caught(Task<T> step)
{
    Caught<T> result;
    try {
        if constexpr (std::is_void_v<T>)
            co_await step;
        else
            result.value.emplace(co_await step);
    } catch (const TaskCancelled&) {
        throw;
    } catch (...) {
        result.failure = std::current_exception();
    }
    co_return result;
}

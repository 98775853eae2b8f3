#pragma once

// Completion<T>: a result that a callback (a network reply, a child process) delivers later,
// awaited by one Task. Copies share one state, so the callback can keep its own copy.
// Cancelling the awaiting task runs the cancel action (abort the request, kill the process);
// the task resumes on the main thread once the result, or an error, is delivered.

#include "platform/awaitables.h"
#include "platform/task.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

template <typename T>
class Completion {
public:
    explicit Completion(std::function<void()> onCancel = {}) : s_(std::make_shared<Shared>())
    {
        s_->onCancel = std::move(onCancel);
    }

    void setOnCancel(std::function<void()> onCancel) const { s_->onCancel = std::move(onCancel); }
    bool isDone() const { return s_->done; }

    // The first delivery wins; later ones are ignored.
    void resolve(T value) const
    {
        if (s_->done)
            return;
        s_->value.emplace(std::move(value));
        finish();
    }
    void fail(std::exception_ptr error) const
    {
        if (s_->done)
            return;
        s_->error = std::move(error);
        finish();
    }
    template <typename E>
    void fail(E error) const
    {
        fail(std::make_exception_ptr(std::move(error)));
    }

    bool await_ready() const noexcept { return s_->done; }
    void await_suspend(std::coroutine_handle<> h) const { s_->waiter = h; }
    void bindParent(task_detail::StateBase& parent) const
    {
        parent.cancelAwaited = [weak = std::weak_ptr<Shared>(s_)] {
            if (auto s = weak.lock(); s && !s->done && s->onCancel) {
                // Taken out first: the action may deliver the result, which clears it.
                const auto cancel = std::exchange(s->onCancel, nullptr);
                cancel();
            }
        };
    }
    T await_resume() const
    {
        if (s_->error)
            std::rethrow_exception(s_->error);
        return std::move(*s_->value);
    }

private:
    struct Shared {
        bool done = false;
        std::optional<T> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiter;
        std::function<void()> onCancel;
    };

    void finish() const
    {
        s_->done = true;
        s_->onCancel = nullptr;
        // Resumed from the event loop, never inside the caller that delivered the result.
        if (auto h = std::exchange(s_->waiter, nullptr))
            async_detail::resumeOnMainThread(h);
    }

    std::shared_ptr<Shared> s_;
};

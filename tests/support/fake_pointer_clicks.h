#pragma once

#include "platform/pointer_clicks.h"

#include <mutex>

// Presses the test makes by hand; start reports `available`.
class FakePointerClicks final : public PointerClicks {
public:
    bool available = true;

    bool start(Handler handler) override
    {
        std::lock_guard lock(mutex_);
        if (available)
            handler_ = std::move(handler);
        return available;
    }
    void stop() override
    {
        std::lock_guard lock(mutex_);
        handler_ = nullptr;
    }
    bool press(const PointerClick& click)
    {
        std::lock_guard lock(mutex_);
        if (!handler_)
            return false;
        handler_(click);
        return true;
    }

private:
    std::mutex mutex_;
    Handler handler_;
};

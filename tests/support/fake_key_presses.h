#pragma once

#include "platform/key_presses.h"

#include <mutex>

// Keys the test presses by hand; start reports `available`.
class FakeKeyPresses final : public KeyPresses {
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
    bool press(const PressedKey& key)
    {
        std::lock_guard lock(mutex_);
        if (!handler_)
            return false;
        handler_(key);
        return true;
    }
    bool watching()
    {
        std::lock_guard lock(mutex_);
        return bool(handler_);
    }

private:
    std::mutex mutex_;
    Handler handler_;
};

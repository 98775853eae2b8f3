#pragma once

#include "guides/guide_input_monitor.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// Delayed calls that run only when the test moves time on.
class ManualClock {
public:
    GuideInputMonitor::After after()
    {
        return [this](std::chrono::milliseconds delay, std::function<void()> call) {
            calls_.push_back({now_ + delay, std::move(call)});
        };
    }

    // Moves time on by `step`, running every call that falls due, earliest first.
    void advance(std::chrono::milliseconds step)
    {
        const std::chrono::milliseconds end = now_ + step;
        for (;;) {
            auto due = std::min_element(calls_.begin(), calls_.end(),
                                        [](const Call& a, const Call& b) { return a.at < b.at; });
            if (due == calls_.end() || due->at > end)
                break;
            now_ = due->at;
            std::function<void()> call = std::move(due->call);
            calls_.erase(due);
            call();
        }
        now_ = end;
    }

private:
    struct Call {
        std::chrono::milliseconds at;
        std::function<void()> call;
    };
    std::chrono::milliseconds now_{0};
    std::vector<Call> calls_;
};

#pragma once

#include "model/kelv_error.h"
#include "platform/access_probes.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

// Probes that answer what the test sets; the screen probe may throw anything.
class FakeAccessProbes final : public AccessProbes {
public:
    std::function<void()> screenFailure; // called by screen(), which throws what it throws
    std::atomic<AuthorizationStatus> cameraStatus{AuthorizationStatus::notDetermined};
    std::atomic<AuthorizationStatus> microphoneStatus{AuthorizationStatus::authorized};
    std::atomic<bool> cameraThere{true};
    std::atomic<int> screenProbes{0};
    std::atomic<int> screenDelayMs{0};

    void screen() override
    {
        ++screenProbes;
        if (screenDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(screenDelayMs.load()));
        if (screenFailure)
            screenFailure();
    }
    AuthorizationStatus camera() override { return cameraStatus; }
    AuthorizationStatus microphone() override { return microphoneStatus; }
    bool cameraPresent() override { return cameraThere; }
};

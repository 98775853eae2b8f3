#pragma once

// Whether the desktop exposes other applications' controls to assistive tools. Guides read
// the label of a clicked control and notice typing through it.
class AccessibilityStatus {
public:
    // Unreachable: nothing answers for the desktop's accessibility, so it cannot be turned on.
    enum class State { on, off, unreachable };

    virtual ~AccessibilityStatus() = default;

    virtual State state() = 0;
    bool isEnabled() { return state() == State::on; }
    // Turns it on for the session; false when that was refused or nothing answered.
    virtual bool enable() = 0;
};

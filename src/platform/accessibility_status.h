#pragma once

// Whether the desktop exposes other applications' controls to assistive tools. Guides read
// the label of a clicked control and notice typing through it.
class AccessibilityStatus {
public:
    virtual ~AccessibilityStatus() = default;

    // False also when nothing answers for the desktop's accessibility.
    virtual bool isEnabled() = 0;
    // Turns it on for the session; false when that was refused or nothing answered.
    virtual bool enable() = 0;
};

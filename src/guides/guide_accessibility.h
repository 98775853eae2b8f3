#pragma once

class AccessibilityStatus;
class GuideFileAsker;

// Whether guides may read other applications' controls, and the request to allow it. The
// desktop has no permission prompt of its own, so the user is asked here before the
// desktop's accessibility is turned on.
class GuideAccessibility {
public:
    // Both must outlive this; without an asker the request asks nothing and changes nothing.
    GuideAccessibility(AccessibilityStatus& status, GuideFileAsker* asker);

    bool accessibilityTrusted() const;

    enum class Request {
        trusted,     // it was on already
        turnedOn,    // the user turned it on just now
        off,         // declined, or turning it on failed
        unreachable, // no accessibility bus answers: nothing was asked
    };
    // Asks the user and, on yes, turns the desktop's accessibility on. The switch takes
    // effect at once; applications already running may expose their controls only after
    // they start again.
    Request requestAccessibility();

private:
    AccessibilityStatus& status_;
    GuideFileAsker* asker_;
};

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
    // Asks the user and, on yes, turns the desktop's accessibility on. Applications already
    // running may expose their controls only after they start again, so callers still treat
    // this as not yet trusted.
    void requestAccessibility();

private:
    AccessibilityStatus& status_;
    GuideFileAsker* asker_;
};

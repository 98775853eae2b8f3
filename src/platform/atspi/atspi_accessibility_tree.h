#pragma once

#include "platform/accessibility_tree.h"

#include <memory>

// The desktop's accessibility trees over AT-SPI (libatspi). Every call waits a short time at
// most, so a hung application cannot hold Kelvoran up; focus events arrive through the GLib
// main context that Qt's event loop runs. Main thread only.
class AtspiAccessibilityTree final : public AccessibilityTree {
public:
    AtspiAccessibilityTree();
    ~AtspiAccessibilityTree() override;

    AccessibleElementPtr elementAt(QPointF point, qint64 processID, const QRectF& windowFrame) override;
    AccessibleElementPtr focusedElement() override;
    void startFollowingFocus() override;
    void stopFollowingFocus() override;

    // How long one call to an application may take, in milliseconds.
    static constexpr int callTimeout = 500;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

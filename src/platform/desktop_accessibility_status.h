#pragma once

#include "platform/accessibility_status.h"

#include <QDBusConnection>

// The session's accessibility bus (org.a11y.Bus) and its org.a11y.Status.IsEnabled switch,
// which toolkits read to decide whether to expose their controls.
class DesktopAccessibilityStatus final : public AccessibilityStatus {
public:
    explicit DesktopAccessibilityStatus(QDBusConnection bus = QDBusConnection::sessionBus());

    bool isEnabled() override;
    bool enable() override;

private:
    QDBusConnection bus_;
};

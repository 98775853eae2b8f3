#pragma once

#include "platform/accessibility_status.h"

#include <QDBusConnection>

// The session's accessibility bus (org.a11y.Bus) and its org.a11y.Status.IsEnabled switch,
// which toolkits read to decide whether to expose their controls. Without a session bus, or
// with no accessibility bus service on it, nothing answers.
class DesktopAccessibilityStatus final : public AccessibilityStatus {
public:
    explicit DesktopAccessibilityStatus(QDBusConnection bus = QDBusConnection::sessionBus());

    State state() override;
    bool enable() override;

private:
    QDBusConnection bus_;
};

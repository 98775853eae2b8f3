#include "platform/desktop_accessibility_status.h"

#include <QDBusMessage>
#include <QDBusVariant>

namespace {

const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString enabledProperty = QStringLiteral("IsEnabled");
// The bus may be started on demand by this very call; it takes well under this.
constexpr int replyLimitMs = 5000;

} // namespace

DesktopAccessibilityStatus::DesktopAccessibilityStatus(QDBusConnection bus) : bus_(std::move(bus)) {}

AccessibilityStatus::State DesktopAccessibilityStatus::state()
{
    if (!bus_.isConnected())
        return State::unreachable;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Get"));
    call << statusInterface << enabledProperty;
    const QDBusMessage reply = bus_.call(call, QDBus::Block, replyLimitMs);
    // An error means no accessibility bus could be started or asked: turning it on cannot work.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return State::unreachable;
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return value.typeId() == QMetaType::Bool && value.toBool() ? State::on : State::off;
}

bool DesktopAccessibilityStatus::enable()
{
    if (!bus_.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, properties, QStringLiteral("Set"));
    call << statusInterface << enabledProperty << QVariant::fromValue(QDBusVariant(true));
    const QDBusMessage reply = bus_.call(call, QDBus::Block, replyLimitMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

#include "capture/capture_permission.h"

#include <QGuiApplication>

namespace {

struct Row {
    const char* rawValue;
    const char* title;
    const char* anchor;
};

constexpr Row rows[] = {
    {"screenRecording", "Screen & System Audio Recording", "Privacy_ScreenCapture"},
    {"camera", "Camera", "Privacy_Camera"},
    {"microphone", "Microphone", "Privacy_Microphone"},
};

} // namespace

CapturePermission::CapturePermission(Case value) : value_(value)
{
    utf8_ = errorDescription().toStdString();
}

std::optional<CapturePermission> CapturePermission::fromRawValue(const QString& rawValue)
{
    for (const CapturePermission& p : allCases()) {
        if (p.rawValue() == rawValue)
            return p;
    }
    return std::nullopt;
}

QList<CapturePermission> CapturePermission::allCases()
{
    return {screenRecording, camera, microphone};
}

QString CapturePermission::rawValue() const
{
    return QString::fromLatin1(rows[value_].rawValue);
}

QString CapturePermission::title() const
{
    return QString::fromUtf8(rows[value_].title);
}

QString CapturePermission::settingsAnchor() const
{
    return QString::fromLatin1(rows[value_].anchor);
}

QString CapturePermission::applicationName(const QString& displayName, const QString& bundleName)
{
    if (!displayName.isEmpty())
        return displayName;
    if (!bundleName.isEmpty())
        return bundleName;
    return QStringLiteral("Kelvoran");
}

// Linux has no privacy pane: each sentence names the step that grants the access here.
QString CapturePermission::message(const QString& name) const
{
    switch (value_) {
    case screenRecording:
        return QStringLiteral("Run %1 in an X11 session to allow %2, then return and try again. Reopen %1 after you switch sessions.")
            .arg(name, title());
    case camera:
        return QStringLiteral("Add your user to the video group to give %1 the %2, then return and try again. Reopen %1 after you log in again.")
            .arg(name, title());
    case microphone:
        return QStringLiteral("Start the sound server (PipeWire or PulseAudio) to give %1 the %2, then return and try again. Reopen %1 if it still cannot hear it.")
            .arg(name, title());
    }
    return {};
}

QString CapturePermission::errorDescription() const
{
    QString displayName, bundleName;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        displayName = QGuiApplication::applicationDisplayName();
    if (QCoreApplication::instance())
        bundleName = QCoreApplication::applicationName();
    return message(applicationName(displayName, bundleName));
}

bool CapturePermission::openSystemSettings(const UrlOpener& open) const
{
    const QUrl current(QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?")
                       + settingsAnchor());
    if (open(current))
        return true;
    const QUrl older(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") + settingsAnchor());
    return open(older);
}

bool CapturePermission::openSystemSettings() const
{
    // No Linux desktop answers these addresses, and handing them to xdg-open would only
    // start a stray program: nothing opens, and the message carries the step instead.
    return openSystemSettings([](const QUrl&) { return false; });
}

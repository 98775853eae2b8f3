#include "capture/capture_permission.h"

#include "model/raw_value.h"

#include <QGuiApplication>

namespace {

struct Row {
    CapturePermission::Case value;
    const char* rawValue;
    const char* title;
    const char* anchor;
    // Linux has no privacy pane: each sentence names the step that grants the access here.
    // %1 is the program's name, %2 the permission's title.
    const char* message;
};

// Every case once, in the order of the enumeration.
constexpr Row rows[] = {
    {CapturePermission::screenRecording, "screenRecording", "Screen & System Audio Recording", "Privacy_ScreenCapture",
     "Run %1 in an X11 session to allow %2, then return and try again. Reopen %1 after you switch sessions."},
    {CapturePermission::camera, "camera", "Camera", "Privacy_Camera",
     "Add your user to the video group to give %1 the %2, then return and try again. Reopen %1 after you log in again."},
    {CapturePermission::microphone, "microphone", "Microphone", "Privacy_Microphone",
     "Start the sound server (PipeWire or PulseAudio) to give %1 the %2, then return and try again. Reopen %1 if it still "
     "cannot hear it."},
};
static_assert(isCaseTable(rows));

} // namespace

CapturePermission::CapturePermission(Case value) : value_(value)
{
    utf8_ = errorDescription().toStdString();
}

std::optional<CapturePermission> CapturePermission::fromRawValue(const QString& rawValue)
{
    return caseWithRawValue<CapturePermission>(rawValue);
}

QList<CapturePermission> CapturePermission::allCases()
{
    return casesOf<CapturePermission>(rows);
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

QString CapturePermission::message(const QString& name) const
{
    return QString::fromUtf8(rows[value_].message).arg(name, title());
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

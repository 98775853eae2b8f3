#include "capture/permission_checklist.h"

#include "platform/access_probes.h"
#include "platform/awaitables.h"

namespace {

Task<void> probeScreen(AccessProbes* probes)
{
    co_await onWorker([probes] { probes->screen(); });
}

} // namespace

PermissionChecklist::PermissionChecklist(AccessProbes& probes, QObject* parent)
    : QObject(parent), probes_(probes), screenAccess_([&probes] { return probeScreen(&probes); })
{
    connect(&screenAccess_, &ScreenAccessStatus::reviewFailure, this, &PermissionChecklist::reviewFailure);
    connect(&screenAccess_, &ScreenAccessStatus::stateChanged, this, &PermissionChecklist::changed);
}

PermissionChecklist::~PermissionChecklist()
{
    for (const Task<void>& task : running_)
        task.cancel();
}

QString PermissionChecklist::statusLabel(AuthorizationStatus status)
{
    switch (status) {
    case AuthorizationStatus::notDetermined:
        return QStringLiteral("Not requested");
    case AuthorizationStatus::restricted:
        return QStringLiteral("Restricted by this computer");
    case AuthorizationStatus::denied:
        return QStringLiteral("Not allowed");
    case AuthorizationStatus::authorized:
        return QStringLiteral("Allowed");
    }
    return QStringLiteral("Unknown");
}

QString PermissionChecklist::buttonTitle(AuthorizationStatus status)
{
    // Linux has no settings pane to open: the button shows the step instead.
    return status == AuthorizationStatus::notDetermined ? QStringLiteral("Allow…") : QStringLiteral("How to allow…");
}

QString PermissionChecklist::linuxStep(const CapturePermission& permission)
{
    switch (permission.value()) {
    case CapturePermission::screenRecording:
        return QStringLiteral("Run Kelvoran in an X11 session; X11 needs no screen permission.");
    case CapturePermission::camera:
        return QStringLiteral("Add your user to the video group, then log out and back in.");
    case CapturePermission::microphone:
        return QStringLiteral("Start the sound server (PipeWire or PulseAudio), or add your user to the audio group.");
    }
    return {};
}

void PermissionChecklist::readDevices()
{
    camera_ = probes_.camera();
    cameraFound_ = probes_.cameraPresent();
    microphone_ = probes_.microphone();
    emit changed();
}

void PermissionChecklist::refresh()
{
    std::erase_if(running_, [](const Task<void>& t) { return t.isDone(); });
    running_.push_back(screenAccess_.check());
    readDevices();
}

void PermissionChecklist::openSettings(const CapturePermission& permission)
{
    if (permission.openSystemSettings())
        issue_.reset();
    else
        issue_ = linuxStep(permission);
    emit changed();
}

void PermissionChecklist::requestOrOpenSettings(const CapturePermission& permission, AuthorizationStatus status)
{
    if (status != AuthorizationStatus::notDetermined) {
        openSettings(permission);
        return;
    }
    requesting_ = true;
    emit changed();
    running_.push_back(request(permission));
}

Task<void> PermissionChecklist::request(CapturePermission permission)
{
    // Linux asks nobody: the answer is what the probe finds now.
    AccessProbes* probes = &probes_;
    const bool camera = permission.value() == CapturePermission::camera;
    auto ask = [probes, camera] { return camera ? probes->camera() : probes->microphone(); };
    const AuthorizationStatus answer = co_await onWorker(ask);
    if (answer != AuthorizationStatus::authorized)
        emit reviewFailure();
    requesting_ = false;
    refresh();
}

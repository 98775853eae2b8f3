#pragma once

#include "capture/capture_permission.h"
#include "capture/screen_access_status.h"
#include "platform/media_access.h"
#include "platform/task.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class AccessProbes;

// What the permission checklist shows and does: the screen probe, the camera and microphone
// access as their probes find it, and the step to take where access is missing. Probes run
// on worker threads; everything else on the main thread.
class PermissionChecklist final : public QObject {
    Q_OBJECT

public:
    // `probes` must outlive the checklist.
    explicit PermissionChecklist(AccessProbes& probes, QObject* parent = nullptr);
    ~PermissionChecklist() override;

    ScreenAccessStatus& screenAccess() { return screenAccess_; }
    AuthorizationStatus camera() const { return camera_; }
    AuthorizationStatus microphone() const { return microphone_; }
    // False when the system has no camera at all, whatever its access would be.
    bool cameraFound() const { return cameraFound_; }
    bool requesting() const { return requesting_; }
    const std::optional<QString>& issue() const { return issue_; }

    static QString statusLabel(AuthorizationStatus status);
    static QString noCameraLabel() { return QStringLiteral("No camera found"); }
    static QString buttonTitle(AuthorizationStatus status);
    // The step that gives the access on Linux, shown when no settings pane can be opened.
    static QString linuxStep(const CapturePermission& permission);

    // Probes the screen again and reads the camera and microphone access anew. Runs when the
    // checklist appears, when Kelvoran becomes active and from "Check permissions again".
    void refresh();
    // Opens the permission's settings where the system has them, else shows the step.
    void openSettings(const CapturePermission& permission);
    // The camera or microphone button: asks when the access was never asked for, else opens
    // the settings.
    void requestOrOpenSettings(const CapturePermission& permission, AuthorizationStatus status);

signals:
    void changed();
    // A probe or a request failed.
    void reviewFailure();

private:
    Task<void> request(CapturePermission permission);
    void readDevices();

    AccessProbes& probes_;
    ScreenAccessStatus screenAccess_;
    AuthorizationStatus camera_ = AuthorizationStatus::notDetermined;
    AuthorizationStatus microphone_ = AuthorizationStatus::notDetermined;
    bool cameraFound_ = true;
    bool requesting_ = false;
    std::optional<QString> issue_;
    std::vector<Task<void>> running_;
};

#pragma once

#include "platform/access_probes.h"

#include <QProcessEnvironment>
#include <QString>

// The probes on an X11 desktop: a shared-memory grab of one pixel of the root window, opening
// the V4L2 nodes, and a connection to the PulseAudio or PipeWire socket.
class LinuxAccessProbes final : public AccessProbes {
public:
    // `deviceRoot` stands for "/dev" and `environment` for the process's, for tests; an empty
    // display name means DISPLAY.
    explicit LinuxAccessProbes(QString displayName = {}, QString deviceRoot = QStringLiteral("/dev"),
                               QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    void screen() override;
    AuthorizationStatus camera() override;
    bool cameraPresent() override;
    AuthorizationStatus microphone() override;

private:
    AuthorizationStatus openNodes(const QString& folder, const QString& pattern) const;

    QString displayName_;
    QString deviceRoot_;
    QProcessEnvironment environment_;
};

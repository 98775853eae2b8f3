#pragma once

#include "platform/media_access.h"

#include <QProcessEnvironment>

// Cameras are V4L2 device nodes: access is the node's file permission (the video group).
// Microphones are reached through the sound server, or ALSA's capture nodes without one.
// Linux has no prompt to ask, so a request answers what the system already allows.
class LinuxMediaAccess final : public MediaAccess {
public:
    // `deviceRoot` stands for "/dev" and `environment` for the process's, for tests.
    explicit LinuxMediaAccess(QString deviceRoot = QStringLiteral("/dev"),
                              QProcessEnvironment environment = QProcessEnvironment::systemEnvironment());

    QList<CaptureDevice> devices(MediaType type) override;
    AuthorizationStatus authorizationStatus(MediaType type) override;
    bool requestAccess(MediaType type) override;

private:
    QStringList cameraNodes() const;
    QStringList captureNodes() const;
    bool soundServerRuns() const;

    QString deviceRoot_;
    QProcessEnvironment environment_;
};

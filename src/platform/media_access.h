#pragma once

#include "platform/media_type.h"

#include <QList>
#include <QString>

// Cameras and microphones, and whether this user may open them.

struct CaptureDevice {
    QString uniqueID; // what the recorder opens: a device node or a sound-server source
    QString localizedName;

    friend bool operator==(const CaptureDevice&, const CaptureDevice&) = default;
};

enum class AuthorizationStatus { notDetermined, restricted, denied, authorized };

class MediaAccess {
public:
    virtual ~MediaAccess() = default;

    virtual QList<CaptureDevice> devices(MediaType type) = 0;
    virtual AuthorizationStatus authorizationStatus(MediaType type) = 0;
    // Asks the user or the system; true when access is granted.
    virtual bool requestAccess(MediaType type) = 0;
};

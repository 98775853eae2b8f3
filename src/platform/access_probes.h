#pragma once

#include "platform/media_access.h"

// Short real checks of what capturing needs on this system; none of them records anything.
// Each may take a moment: call them off the main thread.
class AccessProbes {
public:
    virtual ~AccessProbes() = default;

    // The display answers a 1×1 grab. Throws KelvError, saying why, when it does not.
    virtual void screen() = 0;
    // Whether a camera node opens; authorized also when there is none to open.
    virtual AuthorizationStatus camera() = 0;
    // Whether there is any camera at all: access to none is no access to speak of.
    virtual bool cameraPresent() = 0;
    // Whether the sound server accepts a connection, or without one an ALSA capture node opens.
    virtual AuthorizationStatus microphone() = 0;
};

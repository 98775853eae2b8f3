#pragma once

#include "platform/shareable_content.h"

#include <X11/Xlib.h>

#include <cstdint>

// The displays of an X screen: its RandR outputs that show something, each named by its
// output id; the root window alone when the server has no outputs to tell. `mainID` gets the
// primary output, or the first one when none is primary.
QList<ShareableDisplay> listDisplays(Display* dpy, int screen, bool hasRandr, std::uint32_t* mainID);

#pragma once

#include <X11/Xlib.h>

// Xlib's default error handler ends the process, and a window can vanish between any two
// requests. Errors on a watched connection are recorded instead, for a Trap to read; errors
// on other connections (Qt's, if any) go to the handler that was there before.
namespace X11Errors {

void watch(Display* display);
void forget(Display* display);

// Notes the next request; failed() tells whether any request since then got an error.
class Trap {
public:
    explicit Trap(Display* display);
    bool failed();

private:
    Display* display_;
    unsigned long firstRequest_;
};

} // namespace X11Errors

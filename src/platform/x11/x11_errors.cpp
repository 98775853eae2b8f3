#include "platform/x11/x11_errors.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex registryMutex;
std::vector<Display*> watched;
XErrorHandler previousHandler = nullptr;

// Errors are read on the thread that holds the connection's lock, so this is per thread.
// Serials count per connection, so the connection is noted with them.
thread_local unsigned long lastErrorSerial = 0;
thread_local Display* lastErrorDisplay = nullptr;

bool isWatched(Display* display)
{
    std::lock_guard lock(registryMutex);
    return std::find(watched.begin(), watched.end(), display) != watched.end();
}

int onError(Display* display, XErrorEvent* event)
{
    if (isWatched(display)) {
        lastErrorSerial = event->serial;
        lastErrorDisplay = display;
        return 0;
    }
    return previousHandler ? previousHandler(display, event) : 0;
}

} // namespace

namespace X11Errors {

void watch(Display* display)
{
    static std::once_flag installed;
    std::call_once(installed, [] { previousHandler = XSetErrorHandler(onError); });
    std::lock_guard lock(registryMutex);
    watched.push_back(display);
}

void forget(Display* display)
{
    if (lastErrorDisplay == display)
        lastErrorDisplay = nullptr; // a later connection may get the same address
    std::lock_guard lock(registryMutex);
    watched.erase(std::remove(watched.begin(), watched.end(), display), watched.end());
}

Trap::Trap(Display* display) : display_(display), firstRequest_(NextRequest(display)) {}

bool Trap::failed()
{
    XSync(display_, False);
    return lastErrorDisplay == display_ && lastErrorSerial >= firstRequest_;
}

} // namespace X11Errors

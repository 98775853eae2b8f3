#pragma once

#include <QList>
#include <QPointF>

#include <cstdint>
#include <functional>

// One press of a mouse button anywhere on the screen. Wheel steps are not presses.
struct PointerClick {
    int button = 0;   // 0 left, 1 right, 2 middle, 3 and more the further buttons
    QPointF position; // global pixels, top-left origin
    double time = 0;  // host time (host_clock.h) at which the press was seen
    // The windows under the pointer, from the top-level window down to the deepest child.
    QList<std::uint32_t> windowsUnder;
    bool ownWindow = false; // the top-level window under the pointer is this process's
};

// Watches the presses of every application. start() returns false when the display offers
// no way to watch them; the handler then is never called.
class PointerClicks {
public:
    using Handler = std::function<void(const PointerClick&)>;

    virtual ~PointerClicks() = default; // stops first
    // The handler runs on a thread of the watcher's own. A second start replaces the first.
    virtual bool start(Handler handler) = 0;
    // Returns once the handler runs no more.
    virtual void stop() = 0;
};

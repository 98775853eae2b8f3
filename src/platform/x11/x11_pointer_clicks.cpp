#include "platform/x11/x11_pointer_clicks.h"

#include "platform/host_clock.h"

#include <QPointF>

// Xlib's macros clash with Qt's headers: X11 comes last.
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_raw_events.h"

struct X11PointerClicks::Impl {
    X11RawEvents events;

    // Where the pointer is, and the windows under it from the top level down.
    bool locate(PointerClick& click)
    {
        Display* dpy = events.display();
        X11Errors::Trap trap(dpy);
        Window rootReturn = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        if (!XQueryPointer(dpy, events.root(), &rootReturn, &child, &rootX, &rootY, &x, &y, &buttons))
            return false;
        click.position = QPointF(rootX, rootY);
        for (int depth = 0; child && depth < 32; ++depth) {
            click.windowsUnder.append(std::uint32_t(child));
            Window next = 0;
            if (!XQueryPointer(dpy, child, &rootReturn, &next, &rootX, &rootY, &x, &y, &buttons))
                break;
            child = next;
        }
        // A manager's frame carries no pid: any window on the way down may be ours.
        for (std::uint32_t w : click.windowsUnder) {
            if (events.ownedByThisProcess(Window(w))) {
                click.ownWindow = true;
                break;
            }
        }
        return !trap.failed() || !click.windowsUnder.isEmpty();
    }
};

X11PointerClicks::X11PointerClicks(QString displayName) : displayName_(std::move(displayName)) {}

X11PointerClicks::~X11PointerClicks()
{
    stop();
}

std::optional<int> X11PointerClicks::buttonNumber(unsigned xButton)
{
    switch (xButton) {
    case 1:
        return 0;
    case 2:
        return 2;
    case 3:
        return 1;
    case 4:
    case 5:
    case 6:
    case 7:
        return std::nullopt; // wheel steps, up, down, left and right
    default:
        // Back and forward (8 and 9) and whatever follows come after the middle button.
        return xButton >= 8 ? std::optional<int>(int(xButton) - 5) : std::nullopt;
    }
}

bool X11PointerClicks::start(Handler handler)
{
    stop();
    auto impl = std::make_unique<Impl>();
    const bool started =
        impl->events.start(displayName_, {XI_RawButtonPress},
                           [impl = impl.get(), handler = std::move(handler)](int, const XIRawEvent& raw) {
                               const double seen = hostTime();
                               if (auto button = buttonNumber(unsigned(raw.detail))) {
                                   PointerClick click;
                                   click.button = *button;
                                   click.time = seen;
                                   if (impl->locate(click))
                                       handler(click);
                               }
                           });
    if (!started)
        return false;
    d = std::move(impl);
    return true;
}

void X11PointerClicks::stop()
{
    if (!d)
        return;
    d->events.stop();
    d.reset();
}

#include "platform/x11/x11_pointer_clicks.h"

#include "platform/host_clock.h"

#include <QCoreApplication>

// Xlib's macros clash with Qt's headers: X11 comes last.
#include "platform/x11/x11_errors.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <atomic>
#include <poll.h>
#include <thread>
#include <unistd.h>

struct X11PointerClicks::Impl {
    Display* dpy = nullptr;
    Window root = 0;
    int opcode = 0;
    Atom netWmPid = 0;
    int wake[2] = {-1, -1}; // written to end the reading thread's wait
    std::atomic<bool> stopping{false};
    std::thread thread;

    ~Impl()
    {
        for (int fd : wake) {
            if (fd >= 0)
                ::close(fd);
        }
        if (dpy) {
            X11Errors::forget(dpy);
            XCloseDisplay(dpy);
        }
    }

    bool open(const QString& displayName)
    {
        const QByteArray name = displayName.toLocal8Bit();
        dpy = XOpenDisplay(displayName.isEmpty() ? nullptr : name.constData());
        if (!dpy)
            return false;
        X11Errors::watch(dpy);
        root = DefaultRootWindow(dpy);
        netWmPid = XInternAtom(dpy, "_NET_WM_PID", False);
        int event = 0, error = 0;
        if (!XQueryExtension(dpy, "XInputExtension", &opcode, &event, &error))
            return false;
        int major = 2, minor = 0;
        if (XIQueryVersion(dpy, &major, &minor) != Success)
            return false;
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawButtonPress);
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        X11Errors::Trap trap(dpy);
        XISelectEvents(dpy, root, &mask, 1);
        return !trap.failed() && ::pipe(wake) == 0;
    }

    bool ownedByThisProcess(Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        X11Errors::Trap trap(dpy);
        bool own = false;
        if (XGetWindowProperty(dpy, w, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
            && data && format == 32 && count == 1)
            own = *reinterpret_cast<unsigned long*>(data)
                  == static_cast<unsigned long>(QCoreApplication::applicationPid());
        if (data)
            XFree(data);
        return own && !trap.failed();
    }

    // Where the pointer is, and the windows under it from the top level down.
    bool locate(PointerClick& click)
    {
        X11Errors::Trap trap(dpy);
        Window rootReturn = 0, child = 0;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned int buttons = 0;
        if (!XQueryPointer(dpy, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &buttons))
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
            if (ownedByThisProcess(Window(w))) {
                click.ownWindow = true;
                break;
            }
        }
        return !trap.failed() || !click.windowsUnder.isEmpty();
    }

    void run(const Handler& handler)
    {
        pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {wake[0], POLLIN, 0}};
        while (!stopping) {
            while (!stopping && XPending(dpy)) {
                XEvent event;
                XNextEvent(dpy, &event);
                XGenericEventCookie& cookie = event.xcookie;
                if (cookie.type != GenericEvent || cookie.extension != opcode || !XGetEventData(dpy, &cookie))
                    continue;
                if (cookie.evtype == XI_RawButtonPress) {
                    const double seen = hostTime();
                    const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
                    if (auto button = buttonNumber(unsigned(raw->detail))) {
                        PointerClick click;
                        click.button = *button;
                        click.time = seen;
                        if (locate(click))
                            handler(click);
                    }
                }
                XFreeEventData(dpy, &cookie);
            }
            if (stopping)
                break;
            ::poll(fds, 2, -1);
        }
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
    if (!impl->open(displayName_))
        return false;
    XFlush(impl->dpy);
    d = std::move(impl);
    d->thread = std::thread([impl = d.get(), handler = std::move(handler)] { impl->run(handler); });
    return true;
}

void X11PointerClicks::stop()
{
    if (!d)
        return;
    d->stopping = true;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(d->wake[1], &byte, 1);
    if (d->thread.joinable())
        d->thread.join();
    d.reset();
}

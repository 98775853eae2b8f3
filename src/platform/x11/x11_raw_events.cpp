#include <QCoreApplication>

// Xlib's macros clash with Qt's headers: X11 comes last.
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_raw_events.h"

#include <X11/Xatom.h>

#include <poll.h>
#include <unistd.h>

X11RawEvents::~X11RawEvents()
{
    stop();
}

bool X11RawEvents::start(const QString& displayName, std::initializer_list<int> types, Handler handler)
{
    stop();
    if (!open(displayName, types)) {
        close();
        return false;
    }
    XFlush(dpy_);
    stopping_ = false;
    thread_ = std::thread([this, handler = std::move(handler)] { run(handler); });
    return true;
}

void X11RawEvents::stop()
{
    if (thread_.joinable()) {
        stopping_ = true;
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(wake_[1], &byte, 1);
        thread_.join();
    }
    close();
}

void X11RawEvents::close()
{
    for (int& fd : wake_) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    if (dpy_) {
        X11Errors::forget(dpy_);
        XCloseDisplay(dpy_);
        dpy_ = nullptr;
    }
}

bool X11RawEvents::open(const QString& displayName, std::initializer_list<int> types)
{
    const QByteArray name = displayName.toLocal8Bit();
    dpy_ = XOpenDisplay(displayName.isEmpty() ? nullptr : name.constData());
    if (!dpy_)
        return false;
    X11Errors::watch(dpy_);
    root_ = DefaultRootWindow(dpy_);
    netWmPid_ = XInternAtom(dpy_, "_NET_WM_PID", False);
    int event = 0, error = 0;
    if (!XQueryExtension(dpy_, "XInputExtension", &opcode_, &event, &error))
        return false;
    int major = 2, minor = 0;
    if (XIQueryVersion(dpy_, &major, &minor) != Success)
        return false;
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    for (int type : types)
        XISetMask(bits, type);
    XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
    X11Errors::Trap trap(dpy_);
    XISelectEvents(dpy_, root_, &mask, 1);
    return !trap.failed() && ::pipe(wake_) == 0;
}

bool X11RawEvents::ownedByThisProcess(Window w) const
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    X11Errors::Trap trap(dpy_);
    bool own = false;
    if (XGetWindowProperty(dpy_, w, netWmPid_, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
        && data && format == 32 && count == 1)
        own = *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(QCoreApplication::applicationPid());
    if (data)
        XFree(data);
    return own && !trap.failed();
}

void X11RawEvents::run(const Handler& handler)
{
    pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    while (!stopping_) {
        while (!stopping_ && XPending(dpy_)) {
            XEvent event;
            XNextEvent(dpy_, &event);
            XGenericEventCookie& cookie = event.xcookie;
            if (cookie.type != GenericEvent || cookie.extension != opcode_ || !XGetEventData(dpy_, &cookie))
                continue;
            handler(cookie.evtype, *static_cast<const XIRawEvent*>(cookie.data));
            XFreeEventData(dpy_, &cookie);
        }
        if (stopping_)
            break;
        ::poll(fds, 2, -1);
    }
}

#include "platform/x11/x11_key_presses.h"

#include <QCoreApplication>

// Xlib's macros clash with Qt's headers: X11 comes last.
#include "platform/x11/x11_errors.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <atomic>
#include <poll.h>
#include <set>
#include <thread>
#include <unistd.h>

namespace {

enum class Modifier { none, ctrl, alt, super };

Modifier modifierOf(KeySym sym)
{
    switch (sym) {
    case XK_Control_L:
    case XK_Control_R:
        return Modifier::ctrl;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        return Modifier::alt;
    case XK_Super_L:
    case XK_Super_R:
    case XK_Hyper_L:
    case XK_Hyper_R:
        return Modifier::super;
    default:
        return Modifier::none;
    }
}

// Shift, AltGr and the locks change the character, not whether a key is typing.
bool isModifierKey(KeySym sym)
{
    return IsModifierKey(sym) || sym == XK_ISO_Level3_Shift || sym == XK_ISO_Level5_Shift || sym == XK_Mode_switch;
}

PressedKey::Key keyOf(KeySym sym, bool ctrl)
{
    switch (sym) {
    case XK_Return:
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Enter:
        return PressedKey::Key::ending;
    case XK_Left:
    case XK_Right:
    case XK_Up:
    case XK_Down:
    case XK_KP_Left:
    case XK_KP_Right:
    case XK_KP_Up:
    case XK_KP_Down:
        return PressedKey::Key::arrow;
    case XK_v:
    case XK_V:
        return ctrl ? PressedKey::Key::paste : PressedKey::Key::other;
    default:
        return PressedKey::Key::other;
    }
}

} // namespace

struct X11KeyPresses::Impl {
    Display* dpy = nullptr;
    Window root = 0;
    int opcode = 0;
    Atom netWmPid = 0;
    int wake[2] = {-1, -1}; // written to end the reading thread's wait
    std::atomic<bool> stopping{false};
    std::thread thread;
    std::multiset<int> ctrl, alt, super; // key codes held down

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
        XISetMask(bits, XI_RawKeyPress);
        XISetMask(bits, XI_RawKeyRelease);
        XIEventMask mask{XIAllMasterDevices, int(sizeof bits), bits};
        X11Errors::Trap trap(dpy);
        XISelectEvents(dpy, root, &mask, 1);
        return !trap.failed() && ::pipe(wake) == 0;
    }

    std::multiset<int>* heldSet(Modifier m)
    {
        switch (m) {
        case Modifier::ctrl:
            return &ctrl;
        case Modifier::alt:
            return &alt;
        case Modifier::super:
            return &super;
        default:
            return nullptr;
        }
    }

    bool ownedByThisProcess(Window w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool own = false;
        if (XGetWindowProperty(dpy, w, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
            && data && format == 32 && count == 1)
            own = *reinterpret_cast<unsigned long*>(data)
                  == static_cast<unsigned long>(QCoreApplication::applicationPid());
        if (data)
            XFree(data);
        return own;
    }

    // Whether the keyboard's focus is in one of this process's windows: the focus window or
    // one of its ancestors carries our process id. Without a focus window, keys go to the
    // window under the pointer.
    bool focusIsOurs()
    {
        X11Errors::Trap trap(dpy);
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(dpy, &focus, &revert);
        if (focus == PointerRoot) {
            Window rootReturn = 0, child = 0;
            int rootX = 0, rootY = 0, x = 0, y = 0;
            unsigned int buttons = 0;
            focus = XQueryPointer(dpy, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &buttons) ? child : None;
        }
        for (int depth = 0; focus != None && focus != root && depth < 32; ++depth) {
            if (ownedByThisProcess(focus))
                return !trap.failed();
            Window rootReturn = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            if (!XQueryTree(dpy, focus, &rootReturn, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            focus = parent;
        }
        return false;
    }

    void handle(const XIRawEvent& raw, bool press, const Handler& handler)
    {
        const int code = raw.detail;
        const KeySym sym = XkbKeycodeToKeysym(dpy, KeyCode(code), 0, 0);
        if (std::multiset<int>* held = heldSet(modifierOf(sym))) {
            if (press) {
                held->insert(code);
            } else if (auto it = held->find(code); it != held->end()) {
                held->erase(it);
            }
            return;
        }
        if (!press || isModifierKey(sym))
            return;
        PressedKey key;
        key.ctrl = !ctrl.empty();
        key.alt = !alt.empty();
        key.super = !super.empty();
        key.key = keyOf(sym, key.ctrl);
        key.ownProcess = focusIsOurs();
        handler(key);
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
                if (cookie.evtype == XI_RawKeyPress || cookie.evtype == XI_RawKeyRelease)
                    handle(*static_cast<const XIRawEvent*>(cookie.data), cookie.evtype == XI_RawKeyPress, handler);
                XFreeEventData(dpy, &cookie);
            }
            if (stopping)
                break;
            ::poll(fds, 2, -1);
        }
    }
};

X11KeyPresses::X11KeyPresses(QString displayName) : displayName_(std::move(displayName)) {}

X11KeyPresses::~X11KeyPresses()
{
    stop();
}

bool X11KeyPresses::start(Handler handler)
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

void X11KeyPresses::stop()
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

#include "platform/x11/x11_global_hotkeys.h"

#include "platform/x11/x11_errors.h"

#include <QSocketNotifier>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>

struct X11GlobalHotkeys::Connection {
    Display* display = nullptr;
    ~Connection()
    {
        if (!display)
            return;
        X11Errors::forget(display);
        XCloseDisplay(display);
    }
};

X11GlobalHotkeys::X11GlobalHotkeys(const QByteArray& displayName, QObject* parent)
    : GlobalHotkeys(parent), connection_(std::make_unique<Connection>())
{
    connection_->display = XOpenDisplay(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!connection_->display)
        return;
    // A grab another client holds fails with BadAccess; caught, not fatal.
    X11Errors::watch(connection_->display);
    // Without detectable auto-repeat a held key would send release and press pairs; with it
    // only presses repeat, as a held hot key should.
    XkbSetDetectableAutoRepeat(connection_->display, True, nullptr);
    notifier_ = new QSocketNotifier(ConnectionNumber(connection_->display), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &X11GlobalHotkeys::readEvents);
}

X11GlobalHotkeys::~X11GlobalHotkeys()
{
    for (int id : grabs_.keys())
        release(id);
    if (connection_->display)
        XFlush(connection_->display);
}

unsigned X11GlobalHotkeys::numLockMask() const
{
    Display* display = connection_->display;
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    unsigned mask = 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map)
        return 0;
    for (int modifier = 0; modifier < 8 && numLock != 0; ++modifier)
        for (int k = 0; k < map->max_keypermod; ++k)
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock)
                mask = 1u << modifier;
    XFreeModifiermap(map);
    return mask;
}

bool X11GlobalHotkeys::grab(int id, quint32 keysym, quint32 modifiers)
{
    release(id);
    Display* display = connection_->display;
    if (!display)
        return false;
    const KeyCode keycode = XKeysymToKeycode(display, keysym);
    if (keycode == 0)
        return false;

    const Window root = DefaultRootWindow(display);
    const unsigned numLock = numLockMask();
    const std::array<unsigned, 4> locks{0u, static_cast<unsigned>(LockMask), numLock,
                                        static_cast<unsigned>(LockMask) | numLock};
    X11Errors::Trap trap(display);
    for (unsigned lock : locks)
        XGrabKey(display, keycode, modifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
    if (trap.failed()) {
        // Another client holds at least one of the four: give back those we did get.
        X11Errors::Trap ungrab(display);
        for (unsigned lock : locks)
            XUngrabKey(display, keycode, modifiers | lock, root);
        ungrab.failed();
        return false;
    }
    grabs_.insert(id, Grab{keycode, modifiers});
    readQueuedLater();
    return true;
}

void X11GlobalHotkeys::release(int id)
{
    const auto it = grabs_.constFind(id);
    if (it == grabs_.cend())
        return;
    const Grab grab = *it;
    grabs_.erase(it);
    Display* display = connection_->display;
    const Window root = DefaultRootWindow(display);
    const unsigned numLock = numLockMask();
    X11Errors::Trap trap(display);
    for (unsigned lock : {0u, static_cast<unsigned>(LockMask), numLock, static_cast<unsigned>(LockMask) | numLock})
        XUngrabKey(display, grab.keycode, grab.modifiers | lock, root);
    trap.failed(); // waits for the server; an ungrab of nothing is no error worth reporting
    readQueuedLater();
}

void X11GlobalHotkeys::readQueuedLater()
{
    // XSync may have read key events into Xlib's queue; the socket will not signal those.
    if (XEventsQueued(connection_->display, QueuedAlready) > 0)
        QMetaObject::invokeMethod(this, &X11GlobalHotkeys::readEvents, Qt::QueuedConnection);
}

void X11GlobalHotkeys::readEvents()
{
    Display* display = connection_->display;
    const unsigned ignored = LockMask | numLockMask();
    const unsigned relevant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress)
            continue;
        const unsigned state = event.xkey.state & ~ignored & relevant;
        for (auto it = grabs_.cbegin(); it != grabs_.cend(); ++it) {
            if (it->keycode == static_cast<int>(event.xkey.keycode) && it->modifiers == state) {
                emit pressed(it.key());
                break;
            }
        }
    }
}

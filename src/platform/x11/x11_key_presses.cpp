#include "platform/x11/x11_key_presses.h"

// Xlib's macros clash with Qt's headers: X11 comes last.
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_raw_events.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <set>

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
    X11RawEvents events;
    std::multiset<int> ctrl, alt, super; // key codes held down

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

    // Whether the keyboard's focus is in one of this process's windows: the focus window or
    // one of its ancestors carries our process id. Without a focus window, keys go to the
    // window under the pointer.
    bool focusIsOurs()
    {
        Display* dpy = events.display();
        const Window root = events.root();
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
            if (events.ownedByThisProcess(focus))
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
        const KeySym sym = XkbKeycodeToKeysym(events.display(), KeyCode(code), 0, 0);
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
    const bool started =
        impl->events.start(displayName_, {XI_RawKeyPress, XI_RawKeyRelease},
                           [impl = impl.get(), handler = std::move(handler)](int type, const XIRawEvent& raw) {
                               impl->handle(raw, type == XI_RawKeyPress, handler);
                           });
    if (!started)
        return false;
    d = std::move(impl);
    return true;
}

void X11KeyPresses::stop()
{
    if (!d)
        return;
    d->events.stop();
    d.reset();
}

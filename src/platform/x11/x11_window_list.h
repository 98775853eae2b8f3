#pragma once

#include "platform/shareable_content.h"

#include <X11/Xlib.h>

#include <optional>
#include <vector>

// The top-level windows of an X screen as the user sees them: the window manager's client
// list, or the window tree when no manager keeps one. Every read survives a window that
// vanishes meanwhile (the connection must be watched by X11Errors).
class X11WindowList {
public:
    X11WindowList(Display* dpy, Window root);

    // Client windows, front-most first.
    std::vector<Window> clientWindows();
    // The window as capture offers it, when it is on screen and not the desktop.
    std::optional<ShareableWindow> shareable(Window w);
    std::optional<XWindowAttributes> attributes(Window w);
    // The window's rectangle on the root window.
    std::optional<QRect> frame(Window w, const XWindowAttributes& a);

private:
    std::vector<unsigned long> cardinals(Window w, Atom property, Atom type);
    QString text(Window w, Atom property, Atom type);
    QString title(Window w);
    QString windowClass(Window w);
    bool isDesktop(Window w);
    std::vector<Window> children(Window w);
    bool hasWmState(Window w);
    std::optional<Window> clientIn(Window frameWindow);
    static QString applicationName(const RunningApplication& app);

    Display* dpy;
    Window root;
    Atom clientListStacking, netWmName, utf8String, netWmPid, wmState, windowType, windowTypeDesktop;
};

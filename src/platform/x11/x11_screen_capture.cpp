#include "platform/x11/x11_screen_capture.h"

#include "model/kelv_error.h"
#include "platform/x11/x11_session.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

// Xlib's macros (Bool, Status, None) clash with Qt's headers: X11 comes last.
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_image.h"
#include "platform/x11/x11_shm_frames.h"
#include "platform/x11/x11_displays.h"
#include "platform/x11/x11_window_list.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <mutex>

struct X11ScreenCapture::Impl {
    Display* dpy = nullptr;
    int screen = 0;
    Window root = 0;
    bool ownDisplay = false; // the same display Qt shows its windows on
    std::mutex mutex;

    bool hasShm = false;
    bool hasComposite = false;
    bool hasFixes = false;
    bool hasRandr = false;
    std::unique_ptr<ShmFramePool> frames;

    std::unique_ptr<X11WindowList> windows;

    // Why there is no connection, as the sentence every capture then fails with.
    std::optional<QString> problem;

    void require() const
    {
        if (problem)
            throw KelvError(*problem);
    }

    ~Impl()
    {
        if (!dpy)
            return;
        frames.reset();
        X11Errors::forget(dpy);
        XCloseDisplay(dpy);
    }

    Atom atom(const char* name) { return XInternAtom(dpy, name, False); }

    void open(const QString& displayName)
    {
        if (displayName.isEmpty()) {
            if (auto problem = x11SessionProblem(QProcessEnvironment::systemEnvironment()))
                throw KelvError(*problem);
        }
        const QByteArray name = displayName.toLocal8Bit();
        dpy = XOpenDisplay(displayName.isEmpty() ? nullptr : name.constData());
        if (!dpy)
            throw KelvError(needsX11SessionMessage());
        X11Errors::watch(dpy);
        ownDisplay = displayName.isEmpty();
        screen = DefaultScreen(dpy);
        root = RootWindow(dpy, screen);

        windows = std::make_unique<X11WindowList>(dpy, root);

        int major = 0, minor = 0, event = 0, error = 0;
        Bool pixmaps = False;
        hasShm = XShmQueryVersion(dpy, &major, &minor, &pixmaps);
        if (hasShm)
            frames = std::make_unique<ShmFramePool>(dpy);
        hasFixes = XFixesQueryExtension(dpy, &event, &error);
        hasRandr = XRRQueryExtension(dpy, &event, &error);
        if (XCompositeQueryExtension(dpy, &event, &error)) {
            major = 0;
            minor = 2;
            XCompositeQueryVersion(dpy, &major, &minor);
            hasComposite = major > 0 || minor >= 2;
        }
        if (hasComposite && !compositorRuns()) {
            // Without a compositing manager windows draw straight to the screen and a covered
            // part is lost. Automatic redirection keeps each top-level window's contents in its
            // own pixmap while the server still shows them as before.
            X11Errors::Trap trap(dpy);
            XCompositeRedirectSubwindows(dpy, root, CompositeRedirectAutomatic);
            if (trap.failed())
                hasComposite = false;
        }
    }

    bool compositorRuns()
    {
        const QByteArray selection = "_NET_WM_CM_S" + QByteArray::number(screen);
        return XGetSelectionOwner(dpy, atom(selection.constData())) != None;
    }

    // ---- grabbing

    QImage grabRoot(const QRect& area)
    {
        const QRect screenRect(0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen));
        const QRect r = area.intersected(screenRect);
        if (r.isEmpty())
            return {};
        Visual* visual = DefaultVisual(dpy, screen);
        const int depth = DefaultDepth(dpy, screen);
        if (frames && frames->usable()) {
            if (QImage image = frames->grab(root, r, visual, depth); !image.isNull())
                return image;
        }
        X11Errors::Trap trap(dpy);
        QImage image = readImage(dpy, root, r, depth);
        return trap.failed() ? QImage() : image;
    }

    // The pointer drawn over an image whose top-left corner is at `origin` on the screen.
    void drawCursor(QImage& image, QPoint origin)
    {
        if (hasFixes)
            ::drawCursor(dpy, image, origin);
    }

    QList<ShareableDisplay> displays(std::uint32_t* mainID) { return listDisplays(dpy, screen, hasRandr, mainID); }

    std::optional<ShareableDisplay> display(std::uint32_t id)
    {
        for (const ShareableDisplay& d : displays(nullptr)) {
            if (d.displayID == id)
                return d;
        }
        return std::nullopt;
    }

    QImage windowPixmapImage(Window w, const XWindowAttributes& a)
    {
        X11Errors::Trap trap(dpy);
        const Pixmap pixmap = XCompositeNameWindowPixmap(dpy, w);
        XSync(dpy, False);
        if (trap.failed() || !pixmap)
            return {};
        // A pixmap has no visual: its pixels are laid out as the window's.
        QImage result = readImage(dpy, pixmap, QRect(0, 0, a.width, a.height), a.depth, a.visual);
        if (trap.failed())
            result = QImage();
        XFreePixmap(dpy, pixmap);
        XSync(dpy, False);
        return result;
    }
};

X11ScreenCapture::X11ScreenCapture(const QString& displayName) : d(std::make_unique<Impl>())
{
    try {
        d->open(displayName);
    } catch (const KelvError& e) {
        d->problem = e.message();
    }
}

bool X11ScreenCapture::isConnected() const
{
    return !d->problem;
}

X11ScreenCapture::~X11ScreenCapture() = default;

bool X11ScreenCapture::readsWindowContents() const
{
    return d->hasComposite;
}

size_t X11ScreenCapture::releaseSpareMemory()
{
    std::lock_guard lock(d->mutex);
    return d->frames ? d->frames->releaseFree() : 0;
}

ShareableContent X11ScreenCapture::shareableContent()
{
    d->require();
    std::lock_guard lock(d->mutex);
    ShareableContent content;
    content.displays = d->displays(&content.mainDisplayID);
    for (Window w : d->windows->clientWindows()) {
        if (auto window = d->windows->shareable(w))
            content.windows.append(*window);
    }
    // Applications in window order, this process always among them: it is connected to the
    // display whether or not a window of it is showing.
    auto add = [&](const RunningApplication& app) {
        const bool known = std::any_of(content.applications.begin(), content.applications.end(),
                                       [&](const RunningApplication& a) { return a.processID == app.processID; });
        if (!known)
            content.applications.append(app);
    };
    for (const ShareableWindow& w : content.windows) {
        // A window known only by its class names no process to list.
        if (w.owningApplication && w.owningApplication->processID > 0)
            add(*w.owningApplication);
    }
    const QString ownName = QCoreApplication::applicationName();
    add({QCoreApplication::applicationPid(), ownName, ownName});
    return content;
}

QList<ScreenInfo> X11ScreenCapture::screens()
{
    if (d->problem || !d->ownDisplay || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    QList<ShareableDisplay> displays;
    {
        std::lock_guard lock(d->mutex);
        displays = d->displays(nullptr);
    }
    QList<ScreenInfo> result;
    for (QScreen* screen : QGuiApplication::screens()) {
        for (const ShareableDisplay& display : displays) {
            if (display.name == screen->name())
                result.append({display.displayID, QSizeF(screen->geometry().size()), screen->devicePixelRatio()});
        }
    }
    return result;
}

QImage X11ScreenCapture::grabScreenArea(const QRect& area, bool showCursor)
{
    d->require();
    std::lock_guard lock(d->mutex);
    QImage image = d->grabRoot(area);
    if (showCursor)
        d->drawCursor(image, area.topLeft());
    return image;
}

QImage X11ScreenCapture::grabDisplay(std::uint32_t displayID, const QRect& area, bool showCursor)
{
    d->require();
    std::optional<ShareableDisplay> display;
    {
        std::lock_guard lock(d->mutex);
        display = d->display(displayID);
    }
    if (!display)
        throw Gone("The display is not connected.");
    const QRect global = area.translated(display->frame.topLeft()).intersected(display->frame);
    return grabScreenArea(global, showCursor);
}

QImage X11ScreenCapture::grabWindow(std::uint32_t windowID, bool showCursor)
{
    d->require();
    std::lock_guard lock(d->mutex);
    const Window w = Window(windowID);
    auto a = d->windows->attributes(w);
    if (!a || a->map_state != IsViewable)
        throw Gone("The window is not on screen.");
    auto rect = d->windows->frame(w, *a);
    if (!rect)
        throw Gone("The window is not on screen.");
    QImage image;
    if (d->hasComposite)
        image = d->windowPixmapImage(w, *a);
    if (image.isNull())
        image = d->grabRoot(*rect).copy(QRect(QPoint(0, 0), rect->size())); // what shows of it
    // It may have gone while we read it.
    if (image.isNull() || !d->windows->attributes(w))
        throw Gone("The window is not on screen.");
    if (showCursor)
        d->drawCursor(image, rect->topLeft());
    return image;
}

std::optional<QRectF> X11ScreenCapture::windowFrame(std::uint32_t windowID)
{
    if (d->problem)
        return std::nullopt;
    std::lock_guard lock(d->mutex);
    auto a = d->windows->attributes(Window(windowID));
    if (!a || a->map_state != IsViewable)
        return std::nullopt;
    auto rect = d->windows->frame(Window(windowID), *a);
    if (!rect)
        return std::nullopt;
    return QRectF(*rect);
}

QList<std::uint32_t> X11ScreenCapture::hideWindows(const QList<std::uint32_t>& windowIDs)
{
    if (d->problem)
        return {};
    std::lock_guard lock(d->mutex);
    QList<std::uint32_t> hidden;
    for (std::uint32_t id : windowIDs) {
        auto a = d->windows->attributes(Window(id));
        if (!a || a->map_state == IsUnmapped)
            continue;
        X11Errors::Trap trap(d->dpy);
        XUnmapWindow(d->dpy, Window(id));
        if (!trap.failed())
            hidden.append(id);
    }
    // Once the server answers, it has taken them off the screen.
    XSync(d->dpy, False);
    return hidden;
}

void X11ScreenCapture::showOnAllDesktops(std::uint32_t windowID)
{
    if (d->problem)
        return;
    std::lock_guard lock(d->mutex);
    X11Errors::Trap trap(d->dpy);
    // The desktop number "all" kept on the window, for a window manager that maps it later,
    // and asked of the one that already manages it.
    const Atom desktop = XInternAtom(d->dpy, "_NET_WM_DESKTOP", False);
    const unsigned long all = 0xFFFFFFFFul;
    XChangeProperty(d->dpy, Window(windowID), desktop, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&all), 1);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(windowID);
    event.xclient.message_type = desktop;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(all);
    event.xclient.data.l[1] = 1; // from an application
    XSendEvent(d->dpy, DefaultRootWindow(d->dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(d->dpy, False);
    trap.failed(); // a window that went away meanwhile needs no place
}

void X11ScreenCapture::showWindows(const QList<std::uint32_t>& windowIDs)
{
    if (d->problem)
        return;
    std::lock_guard lock(d->mutex);
    for (std::uint32_t id : windowIDs) {
        X11Errors::Trap trap(d->dpy);
        XMapWindow(d->dpy, Window(id));
        trap.failed(); // a window that went away meanwhile has nothing to show
    }
    XSync(d->dpy, False);
}

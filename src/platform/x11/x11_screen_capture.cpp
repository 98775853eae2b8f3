#include "platform/x11/x11_screen_capture.h"

#include "model/kelv_error.h"
#include "platform/x11/x11_session.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

// Xlib's macros (Bool, Status, None) clash with Qt's headers: X11 comes last.
#include "platform/x11/x11_errors.h"
#include "platform/x11/x11_image.h"
#include "platform/x11/x11_shm_frames.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

// XFree on scope exit for what Xlib hands out.
template <typename T>
struct XFreeDeleter {
    void operator()(T* p) const
    {
        if (p)
            XFree(p);
    }
};
template <typename T>
using XPtr = std::unique_ptr<T, XFreeDeleter<T>>;

} // namespace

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

    Atom clientListStacking = 0, netWmName = 0, utf8String = 0, netWmPid = 0, wmState = 0,
         windowType = 0, windowTypeDesktop = 0;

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

        clientListStacking = atom("_NET_CLIENT_LIST_STACKING");
        netWmName = atom("_NET_WM_NAME");
        utf8String = atom("UTF8_STRING");
        netWmPid = atom("_NET_WM_PID");
        wmState = atom("WM_STATE");
        windowType = atom("_NET_WM_WINDOW_TYPE");
        windowTypeDesktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");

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

    // ---- properties

    std::vector<unsigned long> cardinals(Window w, Atom property, Atom type)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        X11Errors::Trap trap(dpy);
        const int status = XGetWindowProperty(dpy, w, property, 0, 65536, False, type, &actualType, &format,
                                              &count, &after, &data);
        XPtr<unsigned char> guard(data);
        if (trap.failed() || status != Success || !data || format != 32)
            return {};
        // Format 32 properties come as longs, whatever their width.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        return std::vector<unsigned long>(values, values + count);
    }

    QString text(Window w, Atom property, Atom type)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        X11Errors::Trap trap(dpy);
        const int status = XGetWindowProperty(dpy, w, property, 0, 4096, False, type, &actualType, &format,
                                              &count, &after, &data);
        XPtr<unsigned char> guard(data);
        if (trap.failed() || status != Success || !data || format != 8)
            return {};
        const auto* bytes = reinterpret_cast<const char*>(data);
        return type == utf8String ? QString::fromUtf8(bytes, qsizetype(count))
                                  : QString::fromLatin1(bytes, qsizetype(count));
    }

    QString title(Window w)
    {
        const QString name = text(w, netWmName, utf8String);
        return name.isEmpty() ? text(w, XA_WM_NAME, XA_STRING) : name;
    }

    QString windowClass(Window w)
    {
        XClassHint hint{};
        X11Errors::Trap trap(dpy);
        if (!XGetClassHint(dpy, w, &hint))
            return {};
        const QString result = hint.res_class ? QString::fromLocal8Bit(hint.res_class) : QString();
        XFree(hint.res_name);
        XFree(hint.res_class);
        return result;
    }

    bool isDesktop(Window w)
    {
        const auto types = cardinals(w, windowType, XA_ATOM);
        return std::find(types.begin(), types.end(), windowTypeDesktop) != types.end();
    }

    // ---- windows

    std::optional<XWindowAttributes> attributes(Window w)
    {
        XWindowAttributes a{};
        X11Errors::Trap trap(dpy);
        const Status ok = XGetWindowAttributes(dpy, w, &a);
        if (trap.failed() || !ok)
            return std::nullopt;
        return a;
    }

    std::optional<QRect> frame(Window w, const XWindowAttributes& a)
    {
        int x = 0, y = 0;
        Window child = 0;
        X11Errors::Trap trap(dpy);
        const Bool ok = XTranslateCoordinates(dpy, w, root, 0, 0, &x, &y, &child);
        if (trap.failed() || !ok)
            return std::nullopt;
        return QRect(x, y, a.width, a.height);
    }

    std::vector<Window> children(Window w)
    {
        Window rootReturn = 0, parent = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        X11Errors::Trap trap(dpy);
        const Status ok = XQueryTree(dpy, w, &rootReturn, &parent, &list, &count);
        XPtr<Window> guard(list);
        if (trap.failed() || !ok || !list)
            return {};
        return std::vector<Window>(list, list + count);
    }

    bool hasWmState(Window w)
    {
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        X11Errors::Trap trap(dpy);
        XGetWindowProperty(dpy, w, wmState, 0, 0, False, AnyPropertyType, &actualType, &format, &count, &after,
                           &data);
        XPtr<unsigned char> guard(data);
        return !trap.failed() && actualType != None;
    }

    // The client window inside a frame the window manager made, searched breadth first.
    std::optional<Window> clientIn(Window frameWindow)
    {
        std::vector<Window> level{frameWindow};
        for (int depth = 0; depth < 3 && !level.empty(); ++depth) {
            std::vector<Window> next;
            for (Window w : level) {
                if (hasWmState(w))
                    return w;
                auto kids = children(w);
                next.insert(next.end(), kids.begin(), kids.end());
            }
            level = std::move(next);
        }
        return std::nullopt;
    }

    // Top-level client windows, front-most first.
    std::vector<Window> clientWindows()
    {
        std::vector<Window> result;
        for (unsigned long w : cardinals(root, clientListStacking, XA_WINDOW))
            result.push_back(Window(w));
        if (!result.empty()) {
            std::reverse(result.begin(), result.end());
            return result;
        }
        // No window manager keeps the list: walk the tree, top of the stack first.
        auto tops = children(root);
        for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
            auto a = attributes(*it);
            if (!a || a->override_redirect || a->c_class != InputOutput)
                continue;
            result.push_back(clientIn(*it).value_or(*it));
        }
        return result;
    }

    // On screen: viewable, which also needs every ancestor mapped.
    std::optional<ShareableWindow> shareable(Window w)
    {
        auto a = attributes(w);
        if (!a || a->map_state != IsViewable || a->c_class != InputOutput)
            return std::nullopt;
        auto rect = frame(w, *a);
        if (!rect || isDesktop(w))
            return std::nullopt;
        ShareableWindow window;
        window.windowID = std::uint32_t(w);
        window.frame = QRectF(*rect);
        window.title = title(w);
        const auto pid = cardinals(w, netWmPid, XA_CARDINAL);
        if (!pid.empty() && pid.front() > 0) {
            RunningApplication app;
            app.processID = qint64(pid.front());
            app.bundleIdentifier = windowClass(w);
            app.applicationName = applicationName(app);
            window.owningApplication = app;
        }
        return window;
    }

    static QString applicationName(const RunningApplication& app)
    {
        if (!app.bundleIdentifier.isEmpty())
            return app.bundleIdentifier;
        QFile comm(QStringLiteral("/proc/%1/comm").arg(app.processID));
        if (comm.open(QIODevice::ReadOnly))
            return QString::fromLocal8Bit(comm.readAll()).trimmed();
        return {};
    }

    // ---- displays

    QList<ShareableDisplay> displays(std::uint32_t* mainID)
    {
        QList<ShareableDisplay> result;
        std::uint32_t primary = 0;
        if (hasRandr) {
            X11Errors::Trap trap(dpy);
            XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root);
            if (res) {
                primary = std::uint32_t(XRRGetOutputPrimary(dpy, root));
                for (int i = 0; i < res->noutput; ++i) {
                    XRROutputInfo* out = XRRGetOutputInfo(dpy, res, res->outputs[i]);
                    if (!out)
                        continue;
                    if (out->connection == RR_Connected && out->crtc) {
                        if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, res, out->crtc)) {
                            if (crtc->width > 0 && crtc->height > 0)
                                result.append({std::uint32_t(res->outputs[i]), QString::fromLocal8Bit(out->name),
                                               QRect(crtc->x, crtc->y, int(crtc->width), int(crtc->height))});
                            XRRFreeCrtcInfo(crtc);
                        }
                    }
                    XRRFreeOutputInfo(out);
                }
                XRRFreeScreenResources(res);
            }
        }
        if (result.isEmpty()) {
            // A server without RandR outputs shows one screen: the root window.
            result.append({std::uint32_t(root), QStringLiteral("screen"),
                           QRect(0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen))});
        }
        const bool primaryActive = std::any_of(result.begin(), result.end(),
                                               [&](const ShareableDisplay& d) { return d.displayID == primary; });
        if (mainID)
            *mainID = primaryActive ? primary : result.front().displayID;
        return result;
    }

    // ---- grabbing

    // Straight into a shared buffer that becomes the frame.
    QImage grabRootShared(const QRect& r, Visual* visual, int depth)
    {
        XShmSegmentInfo info{};
        XImage* image = XShmCreateImage(dpy, visual, unsigned(depth), ZPixmap, nullptr, &info, unsigned(r.width()),
                                        unsigned(r.height()));
        if (!image)
            return {};
        const size_t bytes = size_t(image->bytes_per_line) * size_t(image->height);
        QImage result;
        if (auto buffer = frames->take(bytes)) {
            image->data = buffer->info.shmaddr;
            image->obdata = reinterpret_cast<char*>(&buffer->info);
            X11Errors::Trap trap(dpy);
            const Bool ok = XShmGetImage(dpy, root, image, r.x(), r.y(), AllPlanes);
            if (ok && !trap.failed()) {
                if (finishInPlace(image, depth))
                    result = ShmFramePool::frame(buffer, image->width, image->height, image->bytes_per_line);
                else
                    result = toQImage(image, depth);
            }
            if (result.isNull() || result.constBits() != reinterpret_cast<const uchar*>(buffer->info.shmaddr))
                buffer->inUse = false; // not handed out
        }
        image->data = nullptr;
        XDestroyImage(image);
        return result;
    }

    QImage grabRoot(const QRect& area)
    {
        const QRect screenRect(0, 0, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen));
        const QRect r = area.intersected(screenRect);
        if (r.isEmpty())
            return {};
        Visual* visual = DefaultVisual(dpy, screen);
        const int depth = DefaultDepth(dpy, screen);
        if (frames && frames->usable()) {
            if (QImage image = grabRootShared(r, visual, depth); !image.isNull())
                return image;
        }
        X11Errors::Trap trap(dpy);
        XImage* image = XGetImage(dpy, root, r.x(), r.y(), unsigned(r.width()), unsigned(r.height()), AllPlanes,
                                  ZPixmap);
        if (trap.failed() || !image)
            return {};
        QImage result = toQImage(image, depth);
        XDestroyImage(image);
        return result;
    }

    // The pointer drawn over an image whose top-left corner is at `origin` on the screen.
    void drawCursor(QImage& image, QPoint origin)
    {
        if (!hasFixes || image.isNull())
            return;
        XFixesCursorImage* cursor = XFixesGetCursorImage(dpy);
        if (!cursor)
            return;
        QImage picture(cursor->width, cursor->height, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < cursor->height; ++y) {
            auto* line = reinterpret_cast<quint32*>(picture.scanLine(y));
            for (int x = 0; x < cursor->width; ++x)
                line[x] = quint32(cursor->pixels[y * cursor->width + x]);
        }
        const QPoint at(cursor->x - cursor->xhot - origin.x(), cursor->y - cursor->yhot - origin.y());
        XFree(cursor);
        QPainter painter(&image);
        painter.drawImage(at, picture);
    }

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
        XImage* image = XGetImage(dpy, pixmap, 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
        QImage result;
        if (image && !trap.failed()) {
            // A pixmap has no visual: its pixels are laid out as the window's.
            image->red_mask = a.visual->red_mask;
            image->green_mask = a.visual->green_mask;
            image->blue_mask = a.visual->blue_mask;
            result = toQImage(image, a.depth);
        }
        if (image)
            XDestroyImage(image);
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

ShareableContent X11ScreenCapture::shareableContent()
{
    d->require();
    std::lock_guard lock(d->mutex);
    ShareableContent content;
    content.displays = d->displays(&content.mainDisplayID);
    for (Window w : d->clientWindows()) {
        if (auto window = d->shareable(w))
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
        if (w.owningApplication)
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
    auto a = d->attributes(w);
    if (!a || a->map_state != IsViewable)
        throw Gone("The window is not on screen.");
    auto rect = d->frame(w, *a);
    if (!rect)
        throw Gone("The window is not on screen.");
    QImage image;
    if (d->hasComposite)
        image = d->windowPixmapImage(w, *a);
    if (image.isNull())
        image = d->grabRoot(*rect).copy(QRect(QPoint(0, 0), rect->size())); // what shows of it
    // It may have gone while we read it.
    if (image.isNull() || !d->attributes(w))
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
    auto a = d->attributes(Window(windowID));
    if (!a || a->map_state != IsViewable)
        return std::nullopt;
    auto rect = d->frame(Window(windowID), *a);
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
        auto a = d->attributes(Window(id));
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

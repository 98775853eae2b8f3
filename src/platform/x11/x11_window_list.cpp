#include <QFile>

// Xlib after Qt: its macros clash with Qt's headers.
#include "platform/x11/x11_window_list.h"
#include "platform/x11/x11_errors.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

namespace {

// XFree on scope exit for what Xlib hands out.
struct XFreeDeleter {
    void operator()(void* p) const
    {
        if (p)
            XFree(p);
    }
};
template <typename T>
using XPtr = std::unique_ptr<T, XFreeDeleter>;

} // namespace

X11WindowList::X11WindowList(Display* display, Window rootWindow)
    : dpy(display), root(rootWindow), clientListStacking(XInternAtom(dpy, "_NET_CLIENT_LIST_STACKING", False)),
      netWmName(XInternAtom(dpy, "_NET_WM_NAME", False)), utf8String(XInternAtom(dpy, "UTF8_STRING", False)),
      netWmPid(XInternAtom(dpy, "_NET_WM_PID", False)), wmState(XInternAtom(dpy, "WM_STATE", False)),
      windowType(XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False)),
      windowTypeDesktop(XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DESKTOP", False))
{
}

namespace {

// One window property of the given element size (8 or 32 bits); empty when the window is
// gone, the property is missing or its format differs.
struct Property {
    XPtr<unsigned char> data;
    unsigned long count = 0;
};

Property readProperty(Display* dpy, Window w, Atom property, Atom type, long maxLength, int wantedFormat)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    X11Errors::Trap trap(dpy);
    const int status =
        XGetWindowProperty(dpy, w, property, 0, maxLength, False, type, &actualType, &format, &count, &after, &data);
    Property result{XPtr<unsigned char>(data), count};
    if (trap.failed() || status != Success || !data || format != wantedFormat)
        return {};
    return result;
}

} // namespace

std::vector<unsigned long> X11WindowList::cardinals(Window w, Atom property, Atom type)
{
    const Property p = readProperty(dpy, w, property, type, 65536, 32);
    // Format 32 properties come as longs, whatever their width.
    const auto* values = reinterpret_cast<const unsigned long*>(p.data.get());
    return values ? std::vector<unsigned long>(values, values + p.count) : std::vector<unsigned long>{};
}

QString X11WindowList::text(Window w, Atom property, Atom type)
{
    const Property p = readProperty(dpy, w, property, type, 4096, 8);
    const auto* bytes = reinterpret_cast<const char*>(p.data.get());
    if (!bytes)
        return {};
    return type == utf8String ? QString::fromUtf8(bytes, qsizetype(p.count))
                              : QString::fromLatin1(bytes, qsizetype(p.count));
}

QString X11WindowList::title(Window w)
{
    const QString name = text(w, netWmName, utf8String);
    return name.isEmpty() ? text(w, XA_WM_NAME, XA_STRING) : name;
}

QString X11WindowList::windowClass(Window w)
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

bool X11WindowList::isDesktop(Window w)
{
    const auto types = cardinals(w, windowType, XA_ATOM);
    return std::find(types.begin(), types.end(), windowTypeDesktop) != types.end();
}

std::optional<XWindowAttributes> X11WindowList::attributes(Window w)
{
    XWindowAttributes a{};
    X11Errors::Trap trap(dpy);
    const Status ok = XGetWindowAttributes(dpy, w, &a);
    if (trap.failed() || !ok)
        return std::nullopt;
    return a;
}

std::optional<QRect> X11WindowList::frame(Window w, const XWindowAttributes& a)
{
    int x = 0, y = 0;
    Window child = 0;
    X11Errors::Trap trap(dpy);
    const Bool ok = XTranslateCoordinates(dpy, w, root, 0, 0, &x, &y, &child);
    if (trap.failed() || !ok)
        return std::nullopt;
    return QRect(x, y, a.width, a.height);
}

std::vector<Window> X11WindowList::children(Window w)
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

bool X11WindowList::hasWmState(Window w)
{
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    X11Errors::Trap trap(dpy);
    XGetWindowProperty(dpy, w, wmState, 0, 0, False, AnyPropertyType, &actualType, &format, &count, &after, &data);
    XPtr<unsigned char> guard(data);
    return !trap.failed() && actualType != None;
}

// The client window inside a frame the window manager made, searched breadth first.
std::optional<Window> X11WindowList::clientIn(Window frameWindow)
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
std::vector<Window> X11WindowList::clientWindows()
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
std::optional<ShareableWindow> X11WindowList::shareable(Window w)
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
    RunningApplication app;
    app.processID = !pid.empty() && pid.front() > 0 ? qint64(pid.front()) : 0;
    app.bundleIdentifier = windowClass(w);
    // Many X clients set no process id; their class still names the application.
    if (app.processID > 0 || !app.bundleIdentifier.isEmpty()) {
        app.applicationName = applicationName(app);
        window.owningApplication = app;
    }
    return window;
}

QString X11WindowList::applicationName(const RunningApplication& app)
{
    if (!app.bundleIdentifier.isEmpty())
        return app.bundleIdentifier;
    if (app.processID <= 0)
        return {};
    QFile comm(QStringLiteral("/proc/%1/comm").arg(app.processID));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readAll()).trimmed();
    return {};
}

#pragma once

// A display of the test's own, so pixel checks do not meet windows of tests running beside
// them, and a plain Xlib client that puts windows of one colour on it (the server paints
// them, no drawing code involved).

#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>
#include <QRect>
#include <QString>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <vector>

class PrivateDisplay {
public:
    explicit PrivateDisplay(QSize size = QSize(640, 480))
    {
        // -br: a black root, so uncovered screen is a known colour.
        server_.start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-br", "-screen", "0",
                               QString("%1x%2x24").arg(size.width()).arg(size.height())});
        if (!server_.waitForStarted(10000))
            return;
        QByteArray number;
        while (!number.contains('\n') && server_.waitForReadyRead(10000))
            number += server_.readAllStandardOutput();
        if (!number.trimmed().isEmpty())
            name_ = ":" + QString::fromLatin1(number.trimmed());
    }
    ~PrivateDisplay()
    {
        server_.terminate();
        server_.waitForFinished(5000);
    }

    bool ok() const { return !name_.isEmpty(); }
    QString name() const { return name_; }

    // Runs xdotool on this display and checks that it succeeded.
    void xdotool(const QStringList& arguments) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", name_);
        process.setProcessEnvironment(environment);
        process.start("xdotool", arguments);
        ASSERT_TRUE(process.waitForFinished(5000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

private:
    QProcess server_;
    QString name_;
};

class TestClient {
public:
    explicit TestClient(const QString& display) : dpy_(XOpenDisplay(display.toLocal8Bit().constData())) {}
    ~TestClient()
    {
        if (dpy_)
            XCloseDisplay(dpy_);
    }

    bool ok() const { return dpy_; }
    Display* display() const { return dpy_; }

    // A mapped top-level window of one colour (0xRRGGBB on a 24-bit screen).
    std::uint32_t window(QRect rect, unsigned long rgb, const char* title = "", long pid = 0,
                         const char* windowClass = nullptr)
    {
        XSetWindowAttributes attributes{};
        attributes.background_pixel = rgb;
        const Window w = XCreateWindow(dpy_, DefaultRootWindow(dpy_), rect.x(), rect.y(), unsigned(rect.width()),
                                       unsigned(rect.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                       CWBackPixel, &attributes);
        XStoreName(dpy_, w, title);
        const Atom utf8 = XInternAtom(dpy_, "UTF8_STRING", False);
        XChangeProperty(dpy_, w, XInternAtom(dpy_, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title), int(qstrlen(title)));
        if (pid) {
            XChangeProperty(dpy_, w, XInternAtom(dpy_, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&pid), 1);
        }
        if (windowClass) {
            XClassHint hint{const_cast<char*>("test"), const_cast<char*>(windowClass)};
            XSetClassHint(dpy_, w, &hint);
        }
        XMapWindow(dpy_, w);
        XSync(dpy_, False);
        return std::uint32_t(w);
    }

    void destroy(std::uint32_t w)
    {
        XDestroyWindow(dpy_, Window(w));
        XSync(dpy_, False);
    }
    void unmap(std::uint32_t w)
    {
        XUnmapWindow(dpy_, Window(w));
        XSync(dpy_, False);
    }
    // Paints a window of window() all in another colour, at once.
    void recolor(std::uint32_t w, unsigned long rgb)
    {
        XSetWindowBackground(dpy_, Window(w), rgb);
        XClearWindow(dpy_, Window(w));
        XSync(dpy_, False);
    }
    void raise(std::uint32_t w)
    {
        XRaiseWindow(dpy_, Window(w));
        XSync(dpy_, False);
    }
    // What a window manager announces as its clients, bottom of the stack first.
    void announceClients(const std::vector<std::uint32_t>& bottomToTop)
    {
        std::vector<long> ids(bottomToTop.begin(), bottomToTop.end());
        XChangeProperty(dpy_, DefaultRootWindow(dpy_), XInternAtom(dpy_, "_NET_CLIENT_LIST_STACKING", False), XA_WINDOW,
                        32, PropModeReplace, reinterpret_cast<const unsigned char*>(ids.data()), int(ids.size()));
        XSync(dpy_, False);
    }
    void movePointer(QPoint to)
    {
        XWarpPointer(dpy_, None, DefaultRootWindow(dpy_), 0, 0, 0, 0, to.x(), to.y());
        XSync(dpy_, False);
    }
    bool isMapped(std::uint32_t w)
    {
        XWindowAttributes a{};
        return XGetWindowAttributes(dpy_, Window(w), &a) && a.map_state == IsViewable;
    }

private:
    Display* dpy_;
};

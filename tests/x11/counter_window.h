#pragma once

// A clock on screen: a window that shows, as a row of black and white blocks, the hundredths
// of a second since `start` on the host clock, painted from a connection and thread of its
// own. A recorded picture of it tells when it was grabbed. Each time is drawn off screen and
// put on in one request, so no grab catches it half painted.
#include "platform/host_clock.h"

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

// Xlib's macros clash with Qt's headers: X11 comes last.
#include <X11/Xlib.h>

class CounterWindow {
public:
    static constexpr int bits = 14; // up to 163 s
    static constexpr int bitWidth = 32;
    static constexpr QSize size{bits * bitWidth, 120};

    CounterWindow(const QString& display, QPoint at) : start(hostTime())
    {
        dpy_ = XOpenDisplay(display.toLocal8Bit().constData());
        XSetWindowAttributes attributes{};
        attributes.background_pixel = 0;
        window = XCreateWindow(dpy_, DefaultRootWindow(dpy_), at.x(), at.y(), size.width(), size.height(), 0,
                               CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
        XMapRaised(dpy_, window);
        XSync(dpy_, False);
        painter_ = std::thread([this] { paint(); });
    }
    ~CounterWindow()
    {
        stop_ = true;
        painter_.join();
        XCloseDisplay(dpy_);
    }

    // The time shown in a picture of the counter whose top-left corner is at `at`, seconds
    // since `start`.
    static double shown(const QImage& image, QPoint at = {})
    {
        int value = 0;
        for (int bit = 0; bit < bits; ++bit) {
            if (qGray(image.pixel(at.x() + bit * bitWidth + bitWidth / 2, at.y() + size.height() / 2)) > 128)
                value |= 1 << bit;
        }
        return value / 100.0;
    }

    const double start;
    Window window = 0;

private:
    void paint()
    {
        const Pixmap canvas = XCreatePixmap(dpy_, window, size.width(), size.height(),
                                            DefaultDepth(dpy_, DefaultScreen(dpy_)));
        GC gc = XCreateGC(dpy_, canvas, 0, nullptr);
        while (!stop_) {
            const int value = int((hostTime() - start) * 100);
            for (int bit = 0; bit < bits; ++bit) {
                XSetForeground(dpy_, gc, (value >> bit) & 1 ? 0xffffff : 0x000000);
                XFillRectangle(dpy_, canvas, gc, bit * bitWidth, 0, bitWidth, size.height());
            }
            XCopyArea(dpy_, canvas, window, gc, 0, 0, size.width(), size.height(), 0, 0);
            XSync(dpy_, False);
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
        XFreeGC(dpy_, gc);
        XFreePixmap(dpy_, canvas);
    }

    Display* dpy_ = nullptr;
    std::atomic<bool> stop_{false};
    std::thread painter_;
};

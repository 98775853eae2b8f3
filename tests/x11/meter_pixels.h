#pragma once

// The lit part of a level meter on the screen, read back from the display.
#include <QRect>

// Xlib's macros clash with Qt's headers: X11 comes last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Pixels of a meter's green segments inside `frame` of the screen: the more of the level lit,
// the more of them.
inline int greenPixels(Display* display, const QRect& frame)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), frame.x(), frame.y(), unsigned(frame.width()),
                              unsigned(frame.height()), AllPlanes, ZPixmap);
    if (!image)
        return -1;
    int count = 0;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            const int r = int((p >> 16) & 0xff), g = int((p >> 8) & 0xff), b = int(p & 0xff);
            if (g > 150 && r < 100 && b < 130)
                ++count;
        }
    }
    XDestroyImage(image);
    return count;
}

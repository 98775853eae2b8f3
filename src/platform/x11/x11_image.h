#pragma once

#include <QImage>

#include <X11/Xlib.h>

// An X image as ARGB32 premultiplied. Depth 32 keeps its alpha (X keeps it premultiplied);
// other depths are opaque. Null when the pixel layout is one we do not know.
QImage toQImage(const XImage* image, int depth);

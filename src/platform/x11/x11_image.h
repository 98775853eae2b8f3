#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <X11/Xlib.h>

// An X image as ARGB32 premultiplied. Depth 32 keeps its alpha (X keeps it premultiplied);
// other depths are opaque. Null when the pixel layout is one we do not know.
QImage toQImage(const XImage* image, int depth);
// The same into `target`, whose buffer is reused when it is of the right size and not shared.
bool copyInto(const XImage* image, int depth, QImage& target);
// For an image already in ARGB32 premultiplied layout, sets the alpha byte that opaque depths
// leave undefined, in place. False, and nothing done, for any other layout.
bool finishInPlace(XImage* image, int depth);

// Gives an image read from a pixmap, which has no visual of its own, the colour masks of
// the visual its pixels are laid out as. Nothing happens without one.
void setMasks(XImage* image, const Visual* masks);
// `area` of a drawable, read and copied; null when the read fails. `masks` as above.
QImage readImage(Display* display, Drawable drawable, const QRect& area, int depth, const Visual* masks = nullptr);

// The pointer as XFixes shows it, drawn over an image whose top-left corner is at `origin`
// on the root window. Nothing happens without XFixes.
void drawCursor(Display* display, QImage& image, QPoint origin);

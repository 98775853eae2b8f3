#pragma once

#include "model/markup.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// What the canvas's mouse gestures make of a markup. Every step is computed from the markup
// as it was at the press, so a drag never accumulates rounding. Points are normalized.
namespace MarkupGesture {

// The text a new markup of `tool` gets: number badges count on from those present.
QString newText(MarkupTool tool, const QList<Markup>& marks, const QString& text);

// One drag step of a new markup: a pen collects the point, other tools move their second.
Markup drawn(Markup pending, MarkupTool tool, QPointF point);

// A new markup at its release, finished for its tool; nothing when it is dropped (a click
// with a tool that needs a drag, a magnifier detail area too small). `imageSize` is the
// picture's own size.
std::optional<Markup> finished(Markup mark, MarkupTool tool, const QSizeF& imageSize);

// Moved by `delta`, stopped at the image border on each axis separately.
Markup moved(Markup original, QPointF delta);
// A magnifier's detail area moved by `delta`, kept inside the image; the circle stays.
Markup movedSource(Markup original, QPointF delta);
// Turned so its top points from `centre` towards `pointer` (view coordinates).
Markup rotated(Markup original, QPointF centre, QPointF pointer);

// The scale a resize handle at `x` (turned back) gives a markup with `bounds`: 0.2 to 5.
double resizeScale(double x, const QRectF& bounds);
// Scaled by `scale` about its first point. `bounds` and `image` are view rectangles and
// `imageWidth` the picture's width, which sets the smallest text size. A markup without the
// points this needs (one, two for a magnifier) comes back unchanged.
Markup resized(Markup original, double scale, const QRectF& bounds, const QRectF& image, double imageWidth);

} // namespace MarkupGesture

#pragma once

#include "model/click_effects.h"
#include "model/click_style.h"
#include "model/recorded_click.h"

#include <QImage>
#include <QList>
#include <QRectF>

class QPainter;

// The highlight of a recorded click: a coloured circle that grows and fades over
// ClickTimeline::effectDuration seconds.
namespace ClickPainter {

// Side of the square marker bitmap; the circle is centred in it.
inline constexpr int markerSide = 100;

// One marker at `progress` (the click's age as a fraction of its effect, 0...1), as a
// premultiplied 100 x 100 bitmap; null when the bitmap cannot be made.
QImage markerImage(ClickStyle style, const QString& color, double progress);

// The effects' size clamped to 0.5...2; a size that is not finite counts as 1.
double sizeFactor(double size);

// Side in pixels of a marker drawn on a picture of `extent`.
double markerSize(QSizeF extent, double size);

// `image` with the highlights of the clicks active at `t` drawn over it; the image itself when
// the effects are off.
QImage draw(const QImage& image, const QList<RecordedClick>& clicks, const ClickEffects& effects, double t);

// The same highlights painted for a picture occupying `extent` in the painter's current
// coordinates, clipped to that extent.
void paint(QPainter& painter, const QRectF& extent, const QList<RecordedClick>& clicks, const ClickEffects& effects,
           double t);

} // namespace ClickPainter

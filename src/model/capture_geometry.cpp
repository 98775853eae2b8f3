#include "model/capture_geometry.h"

#include "model/camera_layout.h"
#include "model/exact_geometry.h"

#include <algorithm>
#include <cmath>

namespace CaptureGeometry {

namespace {

constexpr double minimumRegionPixels = 16;
constexpr double defaultPipSize = 0.35;
constexpr double pipAspect = 0.75; // height / width of the camera picture
constexpr double pipMarginFraction = 0.035;
constexpr double minimumFramingScale = 0.1;
constexpr double levelDragHeight = 0.001;

bool finite(QPointF p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

std::optional<double> usableAspect(std::optional<double> aspect)
{
    if (aspect && std::isfinite(*aspect) && *aspect > 0)
        return aspect;
    return std::nullopt;
}

QPointF finiteOrZero(QPointF delta)
{
    return {std::isfinite(delta.x()) ? delta.x() : 0.0, std::isfinite(delta.y()) ? delta.y() : 0.0};
}

// The larger of v and lo, then the smaller of that and hi: when lo > hi, hi wins.
double keepIn(double v, double lo, double hi)
{
    return std::min(std::max(v, lo), hi);
}

// Keeps a rectangle of `size` with its origin at `origin` inside `bounds`.
QPointF originInside(QPointF origin, QSizeF size, const QRectF& bounds)
{
    return {keepIn(origin.x(), bounds.left(), bounds.right() - size.width()),
            keepIn(origin.y(), bounds.top(), bounds.bottom() - size.height())};
}

bool onRight(int corner)
{
    return (corner & 1) != 0;
}
bool onFarSide(int corner)
{
    return corner >= 2;
}

} // namespace

std::optional<QRectF> centeredRegion(QSizeF pixels, double scale, const QRectF& around, const QRectF& screen)
{
    if (!std::isfinite(pixels.width()) || !std::isfinite(pixels.height()) || !std::isfinite(scale) || scale <= 0)
        return std::nullopt;
    if (pixels.width() < minimumRegionPixels || pixels.height() < minimumRegionPixels)
        return std::nullopt;
    const QSizeF size = pixels / scale;
    const QRectF s = screen.normalized();
    if (!(s.width() >= size.width() && s.height() >= size.height()))
        return std::nullopt;
    const QPointF centre = around.normalized().center();
    if (!finite(centre) || !finite(s.topLeft()))
        return std::nullopt;
    const QPointF origin = centre - QPointF(size.width(), size.height()) / 2;
    return QRectF(originInside(origin, size, s), size);
}

QRectF movedRect(const QRectF& rect, QPointF delta, const QRectF& bounds)
{
    const QRectF r = rect.normalized();
    return QRectF(originInside(r.topLeft() + finiteOrZero(delta), r.size(), bounds.normalized()), r.size());
}

QRectF resizedRect(const QRectF& rect, int corner, QPointF delta, std::optional<double> aspect, const QRectF& bounds)
{
    const QRectF r = rect.normalized();
    const QRectF b = bounds.normalized();
    const QPointF d = finiteOrZero(delta);
    const bool right = onRight(corner);
    const bool far = onFarSide(corner);

    const double anchorX = right ? r.left() : r.right();
    const double anchorY = far ? r.top() : r.bottom();
    const double widthRoom = right ? b.right() - anchorX : anchorX - b.left();
    const double heightRoom = far ? b.bottom() - anchorY : anchorY - b.top();
    const double candidateWidth = std::max(right ? r.width() + d.x() : r.width() - d.x(), minimumFrameSide);
    const double candidateHeight = std::max(far ? r.height() + d.y() : r.height() - d.y(), minimumFrameSide);

    double width = 0;
    double height = 0;
    if (const auto a = usableAspect(aspect)) {
        // The point of the aspect line nearest to the candidate size.
        const double t = (candidateHeight + candidateWidth * *a) / (*a * *a + 1);
        const double minimumWidth = std::max(minimumFrameSide * *a, minimumFrameSide);
        width = std::min(std::max(minimumWidth, t * *a), std::min(heightRoom * *a, widthRoom));
        height = width / *a;
    } else {
        width = std::min(candidateWidth, widthRoom);
        height = std::min(candidateHeight, heightRoom);
    }
    return {right ? anchorX : anchorX - width, far ? anchorY : anchorY - height, width, height};
}

LayoutFrames layoutFrames(CameraLayout layout, int corner, QSizeF canvas, double cameraSize)
{
    if (!std::isfinite(canvas.width()) || !std::isfinite(canvas.height()))
        canvas = QSizeF(0, 0);
    const double w = canvas.width();
    const double h = canvas.height();
    const QRectF whole(QPointF(), canvas);
    switch (layout) {
    case CameraLayout::screen:
        return {whole, std::nullopt};
    case CameraLayout::pip:
        return {whole, pipRect(corner, canvas, cameraSize)};
    case CameraLayout::camera:
        return {std::nullopt, whole};
    case CameraLayout::split:
        if (w >= h)
            return {QRectF(0, 0, w / 2, h), QRectF(w / 2, 0, w / 2, h)};
        return {QRectF(0, 0, w, h / 2), QRectF(0, h / 2, w, h / 2)};
    case CameraLayout::screenPip:
        return {pipRect(corner, canvas, cameraSize), whole};
    }
    return {whole, std::nullopt};
}

QRectF pipRect(int corner, QSizeF canvas, double size)
{
    const double w = canvas.width();
    const double h = canvas.height();
    if (!std::isfinite(w) || !std::isfinite(h))
        return {};
    const double f = std::isfinite(size) ? std::clamp(size, 0.15, 0.9) : defaultPipSize;
    const double margin = pipMarginFraction * std::min(w, h);
    const double room = h - 2 * margin;
    const double width = room >= 0 ? std::min(room / pipAspect, f * w) : std::min(0.0, f * w);
    const double height = pipAspect * width;
    return {onRight(corner) ? w - width - margin : margin, onFarSide(corner) ? h - height - margin : margin, width,
            height};
}

QRectF framingRect(const QRectF& bounds, std::optional<double> aspect, QPointF focus, double scale)
{
    const QRectF b = bounds.normalized();
    if (!(b.width() > 0 && b.height() > 0))
        return {};
    QSizeF base = b.size();
    if (const auto a = usableAspect(aspect)) {
        const double baseHeight = std::min(b.height(), b.width() / *a);
        base = QSizeF(*a * baseHeight, baseHeight);
    }
    const double s = std::isnan(scale) ? minimumFramingScale : std::clamp(scale, minimumFramingScale, 1.0);
    const QSizeF size = base * s;
    const double fx = std::isfinite(focus.x()) ? focus.x() : 0.5;
    const double fy = std::isfinite(focus.y()) ? focus.y() : 0.5;
    const QPointF centre(b.left() + fx * b.width(), b.top() + fy * b.height());
    const QPointF origin = centre - QPointF(size.width(), size.height()) / 2;
    return QRectF(originInside(origin, size, b), size);
}

QRectF fittedRect(QSizeF aspect, const QRectF& rect)
{
    const double aw = aspect.width();
    const double ah = aspect.height();
    if (!(std::isfinite(aw) && std::isfinite(ah) && aw > 0 && ah > 0))
        return rect;
    const QRectF r = rect.normalized();
    const double k = std::min(r.height() / ah, r.width() / aw);
    QRectF fitted(QPointF(), aspect * k);
    fitted.moveCenter(r.center());
    return fitted;
}

QRectF normalizedRect(const QRectF& rect, const QRectF& bounds)
{
    const QRectF b = bounds.normalized();
    if (!(b.width() > 0 && b.height() > 0))
        return {};
    const QRectF r = rect.normalized();
    return {(r.left() - b.left()) / b.width(), (r.top() - b.top()) / b.height(), r.width() / b.width(),
            r.height() / b.height()};
}

QRectF displayRect(const QRectF& rect, const QRectF& display)
{
    const QRectF r = rect.normalized();
    const QRectF d = display.normalized();
    const double left = std::max(r.left(), d.left());
    const double top = std::max(r.top(), d.top());
    const double right = std::min(r.right(), d.right());
    const double bottom = std::min(r.bottom(), d.bottom());
    // Written so that NaN anywhere also counts as not meeting.
    if (!(left <= right && top <= bottom))
        return {};
    return {left - d.left(), top - d.top(), right - left, bottom - top};
}

bool operator==(const LayoutFrames& a, const LayoutFrames& b)
{
    return ExactGeometry::equal(a.screen, b.screen) && ExactGeometry::equal(a.camera, b.camera);
}

QRectF dragRect(QPointF anchor, QPointF pointer, std::optional<double> aspect, const QRectF& bounds)
{
    const QRectF b = bounds.normalized();
    const double px = std::isnan(pointer.x()) ? anchor.x() : keepIn(pointer.x(), b.left(), b.right());
    const double py = std::isnan(pointer.y()) ? anchor.y() : keepIn(pointer.y(), b.top(), b.bottom());
    double w = std::abs(px - anchor.x());
    double h = std::abs(py - anchor.y());
    if (const auto a = usableAspect(aspect)) {
        const double ratio = w / std::max(h, levelDragHeight);
        if (ratio > *a)
            w = *a * h;
        else
            h = w / *a;
    }
    return {anchor.x() <= px ? anchor.x() : anchor.x() - w, anchor.y() <= py ? anchor.y() : anchor.y() - h, w, h};
}

} // namespace CaptureGeometry

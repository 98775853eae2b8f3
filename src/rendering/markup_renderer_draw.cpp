#include "rendering/gaussian_blur.h"
#include "rendering/markup_renderer.h"
#include "rendering/markup_renderer_internal.h"
#include "rendering/stored_color.h"

#include <QPainter>
#include <QPainterPath>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <vector>

namespace MarkupRenderer::detail {

double clampedOr(double value, double low, double high, double fallback)
{
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

QPointF usablePoint(const QPointF& p)
{
    return {clampedOr(p.x(), -1, 2, 0), clampedOr(p.y(), -1, 2, 0)};
}

double usableRotation(const std::optional<double>& rotation)
{
    const double degrees = rotation.value_or(0.0);
    return std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0.0;
}

QPointF mapPoint(const QPointF& p, const QRectF& r)
{
    const QPointF q = usablePoint(p);
    return {r.x() + r.width() * q.x(), r.y() + r.height() * q.y()};
}

// Lines up to a quarter of the image wide.
double strokeWidth(const Markup& mark, const QRectF& r)
{
    return std::max(2.0, r.width() * clampedOr(mark.width, 0, 0.25, Markup::defaultWidth));
}

double badgeDiameter(double stroke)
{
    return std::max(9.0 * stroke, 28.0);
}

std::optional<QRectF> lensSample(const Markup& mark, const QRectF& r)
{
    const Geometry g = geometry(mark, r);
    if (mark.tool != MarkupTool::magnify || mark.points.isEmpty() || !mark.sourceRect
        || !(g.box.width() > 1 && g.box.height() > 1))
        return std::nullopt;
    const MarkupStyle style = mark.style.value_or(MarkupStyle());
    const double m = clampedOr(style.magnification.value_or(2.0), 1.25, 6.0, 2.0);
    const QRectF& s = *mark.sourceRect;
    const QPointF topLeft = usablePoint(s.topLeft());
    const QRectF source(topLeft, QSizeF(clampedOr(s.width(), -3, 3, 0), clampedOr(s.height(), -3, 3, 0)));
    const QRectF sampled = MarkupRenderer::magnifierRect(source, g.box.size(), r.size(), m);
    if (!(std::isfinite(sampled.x()) && std::isfinite(sampled.y()) && std::isfinite(sampled.width())
          && std::isfinite(sampled.height())))
        return std::nullopt;
    return sampled;
}

Geometry geometry(const Markup& mark, const QRectF& r)
{
    Geometry g;
    g.start = mapPoint(mark.points.value(0), r);
    g.end = mapPoint(mark.points.isEmpty() ? QPointF() : mark.points.last(), r);
    g.box = QRectF(QPointF(std::min(g.start.x(), g.end.x()), std::min(g.start.y(), g.end.y())),
                   QPointF(std::max(g.start.x(), g.end.x()), std::max(g.start.y(), g.end.y())));
    g.stroke = strokeWidth(mark, r);
    g.color = storedColor(mark.color);
    return g;
}

} // namespace MarkupRenderer::detail

using namespace MarkupRenderer::detail;

namespace {

QPen roundPen(const Geometry& g)
{
    return QPen(g.color, g.stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

double arrowHead(double stroke)
{
    return std::max(12.0, 4.0 * stroke);
}

void drawArrow(QPainter& painter, const Geometry& g)
{
    const double a = std::atan2(g.end.y() - g.start.y(), g.end.x() - g.start.x());
    const double h = arrowHead(g.stroke);
    QPainterPath path(g.start);
    path.lineTo(g.end);
    path.moveTo(g.end - h * QPointF(std::cos(a - 0.45), std::sin(a - 0.45)));
    path.lineTo(g.end);
    path.lineTo(g.end - h * QPointF(std::cos(a + 0.45), std::sin(a + 0.45)));
    painter.strokePath(path, roundPen(g));
}

// Rectangles and ellipses: filled with the style's fill colour and outlined when asked,
// outlined only when not filled.
template <typename Shape>
void drawShape(QPainter& painter, const Geometry& g, const MarkupStyle& style, Shape shape)
{
    if (style.fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(storedColor(style.fillColor));
        shape(g.box);
        if (!style.outline)
            return;
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(g.color, g.stroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    shape(g.box);
}

void drawPen(QPainter& painter, const Markup& mark, const Geometry& g, const QRectF& r)
{
    QPainterPath path(g.start);
    for (qsizetype i = 1; i < mark.points.size(); ++i)
        path.lineTo(mapPoint(mark.points[i], r));
    painter.strokePath(path, roundPen(g));
}

QRectF badgeRect(const Geometry& g)
{
    const double d = badgeDiameter(g.stroke);
    return QRectF(g.start.x() - d / 2, g.start.y() - d / 2, d, d);
}

void drawNumber(QPainter& painter, const Markup& mark, const MarkupStyle& style, const Geometry& g)
{
    const QRectF badge = badgeRect(g);
    painter.fillPath(MarkupRenderer::markerPath(style.markerShape.value_or(QStringLiteral("circle")), badge), g.color);
    drawBadgeLabel(painter, mark.text, badge.width(), g.start);
}

void drawMagnifier(QPainter& painter, const Markup& mark, const MarkupStyle& style, const Geometry& g,
                   const LensSource& source, const QRectF& r)
{
    const QRectF& b = g.box;
    const std::optional<QRectF> sampled = lensSample(mark, r);
    if (!source.image || source.image->isNull() || !sampled) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(g.color, g.stroke, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.drawRect(b);
        return;
    }
    const QRectF sampledInR(r.x() + r.width() * sampled->x(), r.y() + r.height() * sampled->y(),
                            r.width() * sampled->width(), r.height() * sampled->height());

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(g.color, g.stroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawLine(sampledInR.center(), b.center());
    painter.drawRect(sampledInR);

    QPainterPath lens;
    lens.addEllipse(b);
    painter.save();
    painter.setClipPath(lens, Qt::IntersectClip);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    const double scaleX = b.width() / sampled->width(), scaleY = b.height() / sampled->height();
    // The whole picture would span scaleX x scaleY; the source may hold only a part of it.
    const QRectF& part = source.part;
    painter.drawImage(QRectF(b.x() + (part.x() - sampled->x()) * scaleX, b.y() + (part.y() - sampled->y()) * scaleY,
                             part.width() * scaleX, part.height() * scaleY),
                      *source.image, QRectF(QPointF(0, 0), QSizeF(source.image->size())));
    painter.restore();

    const QColor border = style.magnifierBorderColor ? storedColor(*style.magnifierBorderColor) : g.color;
    painter.setPen(QPen(border, g.stroke));
    painter.drawEllipse(b);
}

void drawSimplify(QPainter& painter, const MarkupStyle& style, const Geometry& g)
{
    const QRectF& b = g.box;
    painter.fillRect(b, storedColor(style.fillColor));
    const QString kind = style.simplifyKind.value_or(QString());
    QPainterPath shape;
    if (kind == QLatin1String("panel") || kind == QLatin1String("graphic"))
        shape.addRoundedRect(b, 6, 6);
    else if (kind == QLatin1String("background"))
        shape.addRect(b);
    else
        shape.addRoundedRect(b.adjusted(0.04 * b.width(), 0.22 * b.height(), -0.04 * b.width(), -0.22 * b.height()),
                             0.15 * b.height(), 0.15 * b.height());
    painter.fillPath(shape, g.color);
}

void drawBody(QPainter& painter, const Markup& mark, const MarkupStyle& style, const Geometry& g,
              const LensSource& source, const QRectF& r)
{
    switch (mark.tool) {
    case MarkupTool::arrow:
        drawArrow(painter, g);
        break;
    case MarkupTool::rectangle:
        drawShape(painter, g, style, [&](const QRectF& box) { painter.drawRect(box); });
        break;
    case MarkupTool::ellipse:
        drawShape(painter, g, style, [&](const QRectF& box) { painter.drawEllipse(box); });
        break;
    case MarkupTool::pen:
        drawPen(painter, mark, g, r);
        break;
    case MarkupTool::highlight: {
        QColor tint = g.color;
        tint.setAlphaF(0.3f);
        painter.fillRect(g.box, tint);
        break;
    }
    case MarkupTool::text:
        drawText(painter, mark, style, r, g.color);
        break;
    case MarkupTool::number:
        drawNumber(painter, mark, style, g);
        break;
    case MarkupTool::redact:
        painter.fillRect(g.box, Qt::black);
        break;
    case MarkupTool::blur:
        break; // applied to the picture before any annotation is drawn
    case MarkupTool::magnify:
        drawMagnifier(painter, mark, style, g, source, r);
        break;
    case MarkupTool::simplify:
        drawSimplify(painter, style, g);
        break;
    }
}

// Where the annotation may leave paint, generously: the shadow layer covers only this.
QRectF paintedArea(const Markup& mark, const MarkupStyle& style, const Geometry& g, const QRectF& r)
{
    if (mark.tool == MarkupTool::text) {
        const TextBox text = textBox(mark, r);
        const QRectF& box = text.rect;
        const double outline = 0.03 * text.font.pixelSize();
        const QRectF padded = box.adjusted(-6 - outline, -4 - outline, 6 + outline, 4 + outline);
        QTransform turn;
        turn.translate(box.center().x(), box.center().y());
        turn.rotate(usableRotation(mark.rotation));
        turn.translate(-box.center().x(), -box.center().y());
        return turn.mapRect(padded).adjusted(-2, -2, 2, 2);
    }
    if (mark.tool == MarkupTool::number) {
        const QRectF badge = badgeRect(g);
        return badge.adjusted(-2, -2, 2, 2 + 0.2 * badge.height())
            .united(badgeLabelRect(mark.text, badge.width(), g.start).adjusted(-2, -2, 2, 2));
    }
    Q_UNUSED(style);
    const double reach = std::max(g.stroke, arrowHead(g.stroke)) + 2;
    return MarkupRenderer::bounds(mark, r).adjusted(-reach, -reach, reach, reach);
}

struct Shadow {
    QColor color;
    double blur; // in drawing-space units
    QPointF offset;
};

Shadow shadowOf(const MarkupStyle& style, double w)
{
    QColor color = storedColor(style.shadowColor.value_or(QStringLiteral("000000")));
    const double opacity = style.shadowOpacity.value_or(0.45);
    color.setAlphaF(float(std::isnan(opacity) ? 0.0 : std::clamp(opacity, 0.0, 1.0)));
    // Blur up to a quarter and offsets up to half of the width: more only costs memory.
    return {color, w * clampedOr(style.shadowBlur.value_or(0.006), 0, 0.25, 0.006),
            QPointF(w * clampedOr(style.shadowOffsetX.value_or(0.003), -0.5, 0.5, 0.003),
                    w * clampedOr(style.shadowOffsetY.value_or(0.003), -0.5, 0.5, 0.003))};
}

// Draws the annotation's silhouette blurred, tinted and offset, then the annotation on top.
// Works in device pixels so a zoomed canvas gets a shadow of the right softness.
bool drawWithShadow(QPainter& painter, const Markup& mark, const MarkupStyle& style, const Geometry& g,
                    const LensSource& source, const QRectF& r)
{
    const QTransform toDevice = painter.deviceTransform();
    const double scale = std::sqrt(std::abs(toDevice.determinant()));
    const Shadow shadow = shadowOf(style, r.width());
    // A shadow's blur value spans about two Gaussian deviations.
    const double sigma = shadow.blur * scale / 2;
    const QPointF offset = toDevice.map(shadow.offset) - toDevice.map(QPointF(0, 0));
    const int spread = int(std::ceil(3 * sigma)) + 1;

    const QPaintDevice* device = painter.device();
    const QRect deviceRect(0, 0, device->width() * device->devicePixelRatio(),
                           device->height() * device->devicePixelRatio());
    const QRect reachable =
        deviceRect.adjusted(-spread - int(std::abs(offset.x())) - 1, -spread - int(std::abs(offset.y())) - 1,
                            spread + int(std::abs(offset.x())) + 1, spread + int(std::abs(offset.y())) + 1);
    const QRect area = toDevice.mapRect(paintedArea(mark, style, g, r)).toAlignedRect().intersected(reachable);
    if (area.isEmpty())
        return true;

    // The silhouette is drawn straight at a fraction of the size: a soft shadow loses nothing
    // when blurred small and enlarged again.
    const int factor = std::clamp(int(sigma / 2), 1, 8);
    const QSize full = area.size() + QSize(2 * spread, 2 * spread);
    QImage layer((full.width() + factor - 1) / factor, (full.height() + factor - 1) / factor,
                 QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull())
        return false;
    layer.fill(Qt::transparent);
    {
        QPainter body(&layer);
        body.setRenderHints(painter.renderHints());
        body.setTransform(toDevice * QTransform::fromTranslate(spread - area.x(), spread - area.y())
                          * QTransform::fromScale(1.0 / factor, 1.0 / factor));
        drawBody(body, mark, style, g, source, r);
    }
    const QImage soft = GaussianBlur::blurredAlpha(layer.convertToFormat(QImage::Format_Alpha8), sigma / factor);
    if (soft.isNull())
        return false;
    QImage tinted(soft.size(), QImage::Format_ARGB32_Premultiplied);
    if (tinted.isNull())
        return false;
    // Premultiplied shadow colour, scaled by the coverage of each pixel.
    const QRgb colour = qPremultiply(shadow.color.rgba());
    const int softWidth = soft.width(), softHeight = soft.height();
    for (int y = 0; y < softHeight; ++y) {
        const uchar* in = soft.constScanLine(y);
        QRgb* out = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < softWidth; ++x) {
            const uint a = in[x];
            out[x] = qRgba(qRed(colour) * a / 255, qGreen(colour) * a / 255, qBlue(colour) * a / 255,
                           qAlpha(colour) * a / 255);
        }
    }

    painter.save();
    const double ratio = device->devicePixelRatio();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(area.topLeft() - QPoint(spread, spread)) + offset, QSizeF(tinted.size() * factor)),
                      tinted);
    painter.restore();
    drawBody(painter, mark, style, g, source, r);
    return true;
}

} // namespace

namespace MarkupRenderer::detail {

QRectF reach(const Markup& mark, const QRectF& r)
{
    if (mark.points.isEmpty())
        return {};
    const MarkupStyle style = mark.style.value_or(MarkupStyle());
    const QRectF area = paintedArea(mark, style, geometry(mark, r), r);
    if (!(style.shadow && castsShadow(mark.tool)))
        return area;
    const Shadow shadow = shadowOf(style, r.width());
    const double margin = 1.5 * shadow.blur + 2; // three deviations of half the blur value
    return area.united(area.translated(shadow.offset)).adjusted(-margin, -margin, margin, margin);
}

} // namespace MarkupRenderer::detail

namespace MarkupRenderer {

bool castsShadow(MarkupTool tool)
{
    switch (tool) {
    case MarkupTool::text:
    case MarkupTool::rectangle:
    case MarkupTool::ellipse:
    case MarkupTool::arrow:
    case MarkupTool::pen:
    case MarkupTool::number:
        return true;
    default:
        return false;
    }
}

void draw(QPainter& painter, const Markup& mark, const QImage* magnifierSource, const QRectF& r)
{
    detail::drawWithLens(painter, mark, LensSource{magnifierSource, QRectF(0, 0, 1, 1)}, r);
}

void draw(QPainter& painter, const Markup& mark, const LensPicture& lenses, const QRectF& r)
{
    detail::drawWithLens(painter, mark, LensSource{lenses.image.isNull() ? nullptr : &lenses.image, lenses.part}, r);
}

} // namespace MarkupRenderer

namespace MarkupRenderer::detail {

void drawWithLens(QPainter& painter, const Markup& mark, const LensSource& magnifierSource, const QRectF& r)
{
    if (mark.points.isEmpty())
        return;
    painter.save();
    const MarkupStyle style = mark.style.value_or(MarkupStyle());
    const Geometry g = geometry(mark, r);
    // Without memory for the shadow's layers the annotation is still drawn, just flat.
    if (!(style.shadow && castsShadow(mark.tool) && drawWithShadow(painter, mark, style, g, magnifierSource, r)))
        drawBody(painter, mark, style, g, magnifierSource, r);
    painter.restore();
}

} // namespace MarkupRenderer::detail

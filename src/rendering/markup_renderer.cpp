#include "rendering/markup_renderer.h"

#include "model/kelv_error.h"
#include "model/markup.h"
#include "rendering/gaussian_blur.h"
#include "rendering/large_image.h"
#include "rendering/markup_renderer_internal.h"
#include "rendering/png_bands.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <cmath>

using namespace MarkupRenderer::detail;

namespace {

KelvError unreadable()
{
    return KelvError(QStringLiteral(
        "The screenshot could not be read, so its annotations and crop could not be applied. Open it again."));
}

KelvError outOfMemory()
{
    return KelvError(QStringLiteral(
        "There is not enough memory to apply the screenshot's annotations and crop. Close other programs and try again."));
}

// A new image the size of `size`; refuses to hand out a null image.
QImage allocate(const QSize& size)
{
    QImage image = LargeImage::allocate(size);
    if (image.isNull())
        throw outOfMemory();
    return image;
}

double radiusOf(const Markup& mark)
{
    const double radius = mark.blurRadius.value_or(3.0);
    if (std::isnan(radius))
        return 80.0;
    return std::clamp(radius, 0.0, 80.0);
}

// The blur region in pixels, cut to the picture; empty when nothing of it lies inside.
QRect blurRegion(const Markup& mark, const QSize& extent)
{
    const QPointF p0 = usablePoint(mark.points.first()), p1 = usablePoint(mark.points.last());
    const QRectF region(std::min(p0.x(), p1.x()) * extent.width(), std::min(p0.y(), p1.y()) * extent.height(),
                        std::abs(p1.x() - p0.x()) * extent.width(), std::abs(p1.y() - p0.y()) * extent.height());
    const QRectF inside = region.intersected(QRectF(QPointF(0, 0), QSizeF(extent)));
    if (!(inside.width() > 0 && inside.height() > 0))
        return {};
    return inside.toAlignedRect().intersected(QRect(QPoint(0, 0), extent));
}

void paste(QImage& target, const QImage& piece, const QPoint& at)
{
    const qsizetype bytes = qsizetype(piece.width()) * 4;
    for (int y = 0; y < piece.height(); ++y)
        memcpy(target.scanLine(at.y() + y) + qsizetype(at.x()) * 4, piece.constScanLine(y), bytes);
}

bool isLens(const Markup& mark)
{
    return mark.tool == MarkupTool::magnify;
}

// A picture to draw on with `base`'s pixels that nobody else holds: painting a shared image
// would copy it behind our back, and that copy could fail silently.
QImage canvasFrom(QImage base)
{
    QImage canvas = base.isDetached() && base.format() == QImage::Format_ARGB32_Premultiplied
                        ? std::move(base)
                        : LargeImage::premultipliedCopy(base);
    if (canvas.isNull())
        throw outOfMemory();
    canvas.setDevicePixelRatio(1);
    return canvas;
}

// Draws the annotations; with `only`, just what can reach into that area.
// Draws the annotations over a picture of size `full`; `canvas` holds the part `area` of it
// (the whole picture, or the region lenses sample, where only what reaches it is drawn).
void drawAll(QImage& canvas, const QRect& area, const QSize& full, const QList<Markup>& marks,
             const LensSource& lensSource)
{
    QPainter painter(&canvas);
    if (!painter.isActive())
        throw outOfMemory();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.translate(-area.topLeft());
    const QRectF r(QPointF(0, 0), QSizeF(full));
    const bool part = area != QRect(QPoint(0, 0), full);
    if (part)
        painter.setClipRect(area);
    for (const Markup& mark : marks)
        if (!part || reach(mark, r).intersects(area))
            drawWithLens(painter, mark, lensSource, r);
}

// The pixels lenses sample, a little grown for smooth scaling; nothing when no lens samples.
std::optional<QRect> sampledByLenses(const QList<Markup>& marks, const QSize& size)
{
    const QRectF r(QPointF(0, 0), QSizeF(size));
    std::optional<QRectF> area;
    for (const Markup& mark : marks)
        if (const auto sample = lensSample(mark, r)) {
            const QRectF pixels(sample->x() * r.width(), sample->y() * r.height(), sample->width() * r.width(),
                                sample->height() * r.height());
            area = area ? area->united(pixels) : pixels;
        }
    if (!area)
        return std::nullopt;
    const QRect pixels = area->adjusted(-2, -2, 2, 2).toAlignedRect().intersected(QRect(QPoint(0, 0), size));
    if (pixels.isEmpty())
        return std::nullopt;
    return pixels;
}

QImage flatten(const QImage& source, const QList<Markup>& marks)
{
    QImage base = MarkupRenderer::blurred(source, marks);
    const MarkupRenderer::LensPicture lenses = MarkupRenderer::lensPicture(base, marks);
    const LensSource lens{lenses.image.isNull() ? nullptr : &lenses.image, lenses.part};
    const QSize full = source.size();
    QImage flat = canvasFrom(std::move(base));
    drawAll(flat, QRect(QPoint(0, 0), full), full, marks, lens);
    return flat;
}

} // namespace

namespace MarkupRenderer {

QImage render(const QImage& source, const QList<Markup>& marks, const std::optional<QRectF>& crop)
{
    const bool cropping = crop && crop->width() > 0.01 && crop->height() > 0.01;
    if (source.isNull()) {
        if (marks.isEmpty() && !cropping)
            return source;
        throw unreadable();
    }
    QImage flat = flatten(source, marks);
    if (!cropping)
        return flat;
    // A stored crop is used as far as it lies on the image.
    const double width = std::min(crop->width(), 1.0), height = std::min(crop->height(), 1.0);
    const QPointF at(clampedOr(crop->x(), 0, 1 - width, 0), clampedOr(crop->y(), 0, 1 - height, 0));
    const QSize size(std::max(1, qRound(width * flat.width())), std::max(1, qRound(height * flat.height())));
    QImage cropped = allocate(size);
    cropped.fill(Qt::transparent);
    QPainter painter(&cropped);
    if (!painter.isActive())
        throw outOfMemory();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(-at.x() * flat.width(), -at.y() * flat.height()), flat);
    return cropped;
}

LensPicture lensPicture(const QImage& base, const QList<Markup>& marks)
{
    // Lenses show every other annotation over the same blurred base, never another lens;
    // only the part they sample is drawn.
    const QSize full = base.size();
    const auto sampled = sampledByLenses(marks, full);
    if (!sampled)
        return {};
    QList<Markup> others;
    std::copy_if(marks.begin(), marks.end(), std::back_inserter(others), std::not_fn(isLens));
    QImage picture = canvasFrom(base.copy(*sampled));
    drawAll(picture, *sampled, full, others, LensSource{});
    return {picture, QRectF(double(sampled->x()) / full.width(), double(sampled->y()) / full.height(),
                            double(sampled->width()) / full.width(), double(sampled->height()) / full.height())};
}

QImage blurred(const QImage& source, const QList<Markup>& marks)
{
    const bool any = std::any_of(marks.begin(), marks.end(), [](const Markup& m) { return m.tool == MarkupTool::blur; });
    if (!any)
        return source;
    if (source.isNull())
        throw unreadable();
    // Every piece is cut from the unblurred source, so overlapping regions never blur twice.
    const QImage original = source.format() == QImage::Format_ARGB32_Premultiplied
                                ? source
                                : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (original.isNull())
        throw outOfMemory();
    QImage result = LargeImage::premultipliedCopy(original);
    if (result.isNull())
        throw outOfMemory();
    for (const Markup& mark : marks) {
        if (mark.tool != MarkupTool::blur || mark.points.isEmpty())
            continue;
        const QRect region = blurRegion(mark, original.size());
        const double radius = radiusOf(mark);
        if (region.isEmpty() || !(radius > 0))
            continue;
        const QImage piece = GaussianBlur::blurredRegion(original, region, radius);
        if (piece.isNull())
            throw outOfMemory();
        paste(result, piece, region.topLeft());
    }
    result.setDevicePixelRatio(source.devicePixelRatio());
    return result;
}

QRectF bounds(const Markup& mark, const QRectF& r)
{
    if (mark.tool == MarkupTool::text)
        return textLayout(mark, r);
    if (mark.tool == MarkupTool::number && !mark.points.isEmpty()) {
        const double d = badgeDiameter(strokeWidth(mark, r));
        const QPointF s = mapPoint(mark.points.first(), r);
        return QRectF(s.x() - d / 2, s.y() - d / 2, d, d);
    }
    if (mark.points.isEmpty())
        return QRectF(r.topLeft(), QSizeF(12, 12));
    const QPointF first = usablePoint(mark.points.first());
    double minX = first.x(), maxX = minX, minY = first.y(), maxY = minY;
    for (const QPointF& point : mark.points) {
        const QPointF p = usablePoint(point);
        minX = std::min(minX, p.x()), maxX = std::max(maxX, p.x());
        minY = std::min(minY, p.y()), maxY = std::max(maxY, p.y());
    }
    const QPointF topLeft = mapPoint({minX, minY}, r), bottomRight = mapPoint({maxX, maxY}, r);
    return QRectF(topLeft,
                  QSizeF(std::max(12.0, bottomRight.x() - topLeft.x()), std::max(12.0, bottomRight.y() - topLeft.y())));
}

QPainterPath markerPath(const QString& shape, const QRectF& q)
{
    QPainterPath path;
    if (shape == QLatin1String("square")) {
        path.addRoundedRect(q, 0.12 * q.width(), 0.12 * q.height());
    } else if (shape == QLatin1String("diamond")) {
        path.moveTo(q.center().x(), q.top());
        path.lineTo(q.right(), q.center().y());
        path.lineTo(q.center().x(), q.bottom());
        path.lineTo(q.left(), q.center().y());
        path.closeSubpath();
    } else if (shape == QLatin1String("bubble")) {
        path.addRoundedRect(q, 0.25 * q.width(), 0.25 * q.height());
        QPainterPath tail;
        tail.moveTo(q.left() + 0.2 * q.width(), q.bottom() - 2);
        tail.lineTo(q.left() + 0.1 * q.width(), q.bottom() + 0.2 * q.height());
        tail.lineTo(q.center().x(), q.bottom() - 2);
        tail.closeSubpath();
        path.addPath(tail);
        path.setFillRule(Qt::WindingFill);
    } else {
        path.addEllipse(q);
    }
    return path;
}

QRectF magnifierRect(const QRectF& source, const QSizeF& lensSize, const QSizeF& imageSize, double magnification)
{
    const double w = imageSize.width(), h = imageSize.height();
    const double aspect = lensSize.width() / std::max(lensSize.height(), 1.0);
    const double sampled = 2 * std::max(source.width() * w, source.height() * h * aspect) / magnification;
    double gw = sampled / w, gh = sampled / aspect / h;
    const double larger = std::max(gw, gh);
    if (larger > 1)
        gw /= larger, gh /= larger;
    auto origin = [](double centre, double size) { return std::min(std::max(centre - size / 2, 0.0), 1 - size); };
    return QRectF(origin(source.center().x(), gw), origin(source.center().y(), gh), gw, gh);
}

bool isOpaque(const QImage& image)
{
    if (!image.hasAlphaChannel())
        return true;
    if (image.format() != QImage::Format_ARGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        return isOpaque(image.convertToFormat(QImage::Format_ARGB32));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb all = 0xff000000u;
        for (int x = 0, width = image.width(); x < width; ++x)
            all &= line[x];
        if (qAlpha(all) != 0xff)
            return false;
    }
    return true;
}

std::optional<QByteArray> imageData(const QImage& image, bool jpeg, double quality)
{
    if (image.isNull())
        return std::nullopt;
    QImage output = image;
    if (!jpeg && isOpaque(image)) {
        // Nothing see-through: stored as RGB, as the library stores screenshots, which makes a
        // smaller file in a fraction of the time. Opaque ARGB32 pixels are already RGB32 pixels.
        output = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
                     ? QImage(image.constBits(), image.width(), image.height(), image.bytesPerLine(),
                              QImage::Format_RGB32)
                     : image.convertToFormat(QImage::Format_RGB32);
        output.setDotsPerMeterX(image.dotsPerMeterX());
        output.setDotsPerMeterY(image.dotsPerMeterY());
        output.setDevicePixelRatio(image.devicePixelRatio());
    }
    if (jpeg) {
        // JPEG has no transparency: what was see-through shows white.
        output = QImage(image.size(), QImage::Format_RGB32);
        if (output.isNull())
            return std::nullopt;
        output.setDevicePixelRatio(image.devicePixelRatio());
        output.fill(Qt::white);
        QPainter painter(&output);
        painter.drawImage(QPointF(0, 0), image);
    }
    if (!jpeg && output.format() == QImage::Format_RGB32 && !output.colorSpace().isValid()
        && output.textKeys().isEmpty()) {
        // Compressed in bands on several threads, as the library saves screenshots: a tall
        // scrolling screenshot is saved in a fraction of the time. The file keeps the density;
        // a colour space or text, which this encoder does not write, takes Qt's writer below.
        QByteArray bytes = PngBands::encode(output, 3);
        if (!bytes.isEmpty())
            return bytes;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, jpeg ? "jpeg" : "png");
    if (jpeg) {
        const double factor = std::isnan(quality) ? 1.0 : std::clamp(quality, 0.1, 1.0);
        writer.setQuality(qRound(factor * 100));
    } else {
        // zlib's level 3, the library's for screenshots: within a few percent of the default
        // level's size in a fraction of its time (bench/screenshot_png_bench.cpp). Qt's writer
        // takes a ratio of 0 to 100 and gives zlib ratio * 9 / 91.
        writer.setCompression(34);
    }
    if (!writer.write(output) || bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

double blurRadius(double strength)
{
    const double p = std::isnan(strength) ? 100.0 : std::clamp(strength, 0.0, 100.0);
    return 80.0 * std::pow(p / 100.0, 3);
}

double blurStrength(double radius)
{
    const double r = std::isnan(radius) ? 80.0 : std::clamp(radius, 0.0, 80.0);
    return 100.0 * std::cbrt(r / 80.0);
}

} // namespace MarkupRenderer

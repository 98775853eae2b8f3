#include "model/capture_branding.h"

#include "model/json_codec.h"

#include <algorithm>
#include <cmath>

namespace {

// A finite value clamped to [low, high]; `fallback` for NaN and infinity.
double clampedOr(double value, double low, double high, double fallback)
{
    return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

bool isUsableLength(double length)
{
    return std::isfinite(length) && length > 0;
}

} // namespace

QRectF CaptureBranding::rect(const QRectF& image, const QSizeF& logoSize) const
{
    // Negative sizes count as their extent, as for a standardized rectangle.
    double imageX = image.x();
    double imageY = image.y();
    double imageWidth = image.width();
    double imageHeight = image.height();
    if (imageWidth < 0) {
        imageX += imageWidth;
        imageWidth = -imageWidth;
    }
    if (imageHeight < 0) {
        imageY += imageHeight;
        imageHeight = -imageHeight;
    }
    if (!isUsableLength(imageWidth) || !isUsableLength(imageHeight) || !isUsableLength(logoSize.width())
        || !isUsableLength(logoSize.height()) || !std::isfinite(imageX) || !std::isfinite(imageY))
        return QRectF(0, 0, 0, 0);

    const double widthFraction = clampedOr(width, 0.05, 0.8, 0.2);
    const double marginFraction = clampedOr(margin, 0, 0.2, 0.03);
    const double inset = std::min(imageWidth, imageHeight) * marginFraction;
    const QRectF area(imageX + inset, imageY + inset, imageWidth - 2 * inset, imageHeight - 2 * inset);

    const double widest = std::min(widthFraction * imageWidth, area.width());
    const double scale = std::min(widest / logoSize.width(), area.height() / logoSize.height());
    const QSizeF size = logoSize * scale;

    const qint64 cell = std::clamp<qint64>(position, 0, 8);
    const qint64 column = cell % 3;
    const qint64 row = cell / 3;
    const double x = area.left() + column * (area.width() - size.width()) / 2;
    const double y = area.top() + row * (area.height() - size.height()) / 2;
    return QRectF(QPointF(x, y), size);
}

QJsonObject CaptureBranding::toJson() const
{
    JsonWriter w;
    w.put("enabled", enabled);
    w.put("usesLogo", usesLogo);
    w.put("text", text);
    w.putOptional("logoPNG", logoPNG);
    w.put("position", position);
    w.put("width", width);
    w.put("opacity", opacity);
    w.put("margin", margin);
    w.put("color", color);
    return w.object();
}

CaptureBranding CaptureBranding::fromJson(const JsonReader& r)
{
    CaptureBranding b;
    b.enabled = r.required<bool>("enabled");
    b.usesLogo = r.required<bool>("usesLogo");
    b.text = r.required<QString>("text");
    b.logoPNG = r.optional<QByteArray>("logoPNG");
    b.position = r.required<qint64>("position");
    b.width = r.required<double>("width");
    b.opacity = r.required<double>("opacity");
    b.margin = r.required<double>("margin");
    b.color = r.required<QString>("color");
    return b;
}

#include "model/video_export_options.h"

#include "model/json_codec.h"

#include <algorithm>
#include <cmath>

namespace {

bool isUsableSide(double side)
{
    return std::isfinite(side) && side > 0;
}

// Encoders want even sides; round down, at least 2.
double evenScaled(double side, double factor)
{
    return std::max(2 * std::floor(side * factor / 2), 2.0);
}

} // namespace

qint64 VideoExportOptions::sanitizedFrameRate(qint64 frameRate)
{
    return frameRate == 24 || frameRate == 25 || frameRate == 60 ? frameRate : 30;
}

QSizeF VideoExportOptions::outputSize(QSizeF canvas) const
{
    const double w = canvas.width();
    const double h = canvas.height();
    if (!isUsableSide(w) || !isUsableSide(h))
        return {1920, 1080};
    if (longEdge != 1280 && longEdge != 1920 && longEdge != 2560 && longEdge != 3840)
        return canvas;
    const double factor = double(longEdge) / std::max(w, h);
    return {evenScaled(w, factor), evenScaled(h, factor)};
}

QJsonObject VideoExportOptions::toJson() const
{
    JsonWriter w;
    w.put("longEdge", longEdge);
    w.put("frameRate", frameRate);
    return w.object();
}

VideoExportOptions VideoExportOptions::fromJson(const JsonReader& r)
{
    return {r.required<qint64>("longEdge"), r.required<qint64>("frameRate")};
}

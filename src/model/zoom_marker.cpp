#include "model/zoom_marker.h"

#include "model/json_codec.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double maxRampSeconds = 0.3;
constexpr double maxScale = 3;

} // namespace

ZoomMarker::ZoomMarker(double start, double end) : id(QUuid::createUuid()), start(start), end(end) {}

double ZoomMarker::zoomFactor(double t) const
{
    if (!std::isfinite(start) || !std::isfinite(end) || !(start < end) || !(start <= t && t < end))
        return 1;
    const double ramp = std::min((end - start) / 3, maxRampSeconds);
    const double g = std::min(std::min((end - t) / ramp, (t - start) / ramp), 1.0);
    const double eased = (3 - 2 * g) * g * g;
    const double peak = std::isfinite(scale) && scale >= 1 ? std::min(scale, maxScale) - 1 : 0;
    return 1 + eased * peak;
}

QJsonObject ZoomMarker::toJson() const
{
    JsonWriter w;
    w.put("id", id);
    w.put("start", start);
    w.put("end", end);
    w.put("scale", scale);
    w.put("x", x);
    w.put("y", y);
    return w.object();
}

ZoomMarker ZoomMarker::fromJson(const JsonReader& r)
{
    ZoomMarker marker;
    marker.id = r.required<QUuid>("id");
    marker.start = r.required<double>("start");
    marker.end = r.required<double>("end");
    marker.scale = r.required<double>("scale");
    marker.x = r.required<double>("x");
    marker.y = r.required<double>("y");
    return marker;
}

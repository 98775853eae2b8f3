#include "model/click_timeline.h"

#include <algorithm>
#include <cmath>

namespace ClickTimeline {

std::optional<double> recordingTime(bool paused, double eventTime, double origin, double pausedTotal, double lastResume)
{
    if (paused || !std::isfinite(eventTime) || !std::isfinite(origin) || !std::isfinite(pausedTotal))
        return std::nullopt;
    const double earliest = lastResume > origin ? lastResume : origin;
    if (eventTime < earliest)
        return std::nullopt;
    if (pausedTotal < 0)
        return std::nullopt;
    const double time = eventTime - origin - pausedTotal;
    if (time < 0)
        return std::nullopt;
    return time;
}

std::optional<QPointF> normalizedPoint(QPointF point, const QRectF& captured)
{
    const QRectF rect = captured.normalized();
    if (!(rect.width() > 0) || !(rect.height() > 0) || !std::isfinite(point.x()) || !std::isfinite(point.y()))
        return std::nullopt;
    if (point.x() < rect.left() || point.x() >= rect.right() || point.y() < rect.top() || point.y() >= rect.bottom())
        return std::nullopt;
    return QPointF((point.x() - rect.left()) / rect.width(), (point.y() - rect.top()) / rect.height());
}

std::span<const RecordedClick> activeClicks(const QList<RecordedClick>& clicks, double t)
{
    if (!std::isfinite(t))
        return {};
    const double oldest = t - effectDuration;
    const RecordedClick* begin = clicks.constData();
    const RecordedClick* end = begin + clicks.size();
    const RecordedClick* first =
        std::partition_point(begin, end, [oldest](const RecordedClick& click) { return oldest > click.time; });
    const RecordedClick* last = first;
    while (last != end && t >= last->time)
        ++last;
    return {first, last};
}

} // namespace ClickTimeline

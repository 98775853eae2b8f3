#include "model/timeline.h"

#include "model/layout_cue.h"
#include "model/removed_range.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The largest double below 2^63: whole numbers up to it convert to qint64 safely.
constexpr double maxWhole = 9223372036854774784.0;

qint64 toWhole(double value)
{
    return static_cast<qint64>(std::clamp(std::trunc(value), 0.0, maxWhole));
}

} // namespace

namespace Timeline {

TrimRange trimRange(double start, double end, double duration)
{
    const double d = duration >= 0 ? duration : 0;
    const double s = start >= 0 ? start : 0;
    const double lower = std::min(s, d);
    const double u = end >= lower ? end : lower;
    return {lower, std::min(u, d)};
}

QList<KeptSegment> keptSegments(const QList<RemovedRange>& removed, double start, double end, double duration)
{
    const auto [lower, upper] = trimRange(start, end, duration);

    // Sorted by value rather than through pointers: the walk over a few thousand cuts stays
    // in cache.
    std::vector<KeptSegment> valid;
    valid.reserve(removed.size());
    for (const RemovedRange& range : removed) {
        if (std::isfinite(range.start) && std::isfinite(range.end) && range.start < range.end)
            valid.push_back({range.start, range.end});
    }
    std::stable_sort(valid.begin(), valid.end(),
                     [](const KeptSegment& a, const KeptSegment& b) { return a.start < b.start; });

    QList<KeptSegment> kept;
    kept.reserve(static_cast<qsizetype>(valid.size()) + 1);
    double cursor = lower;
    for (const KeptSegment& range : valid) {
        const double e = std::min(range.end, upper);
        const double s = std::max(range.start, lower);
        if (e <= cursor || e <= s)
            continue;
        if (s > cursor)
            kept.append({cursor, s});
        cursor = std::max(cursor, e);
    }
    if (upper > cursor)
        kept.append({cursor, upper});
    return kept;
}

QList<double> layoutSegments(const QList<LayoutCue>& cues, double duration)
{
    QList<double> bounds{0, duration > 0 ? duration : 0};
    for (const LayoutCue& cue : cues) {
        if (0 < cue.time && cue.time < duration)
            bounds.append(cue.time);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    return bounds;
}

QString label(double seconds)
{
    const qint64 whole = std::isfinite(seconds) ? toWhole(seconds) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QLatin1Char('0')).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

QString preciseLabel(double seconds)
{
    const double value = std::isfinite(seconds) && seconds >= 0 ? seconds : 0;
    const qint64 minutes = toWhole(value / 60);
    return QString::asprintf("%02lld:%05.2f", static_cast<long long>(minutes), std::fmod(value, 60.0));
}

bool needsRestart(double t, double start, double end)
{
    return t < start || end - t <= 1.0 / 60000.0;
}

} // namespace Timeline

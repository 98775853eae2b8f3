#pragma once

#include "model/recorded_click.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>
#include <span>

// Time and position rules of recorded clicks.
namespace ClickTimeline {

// Seconds one click's effect stays visible after its time.
inline constexpr double effectDuration = 0.6;

// The click's time on the recording's axis, from host-clock times in seconds; absent for a
// click while paused, before the start or the last resume, or from nonsensical clocks.
std::optional<double> recordingTime(bool paused, double eventTime, double origin, double pausedTotal, double lastResume);

// `point` as fractions of `captured` (same coordinate space, no flipping); absent outside it
// (the maximum edges are outside).
std::optional<QPointF> normalizedPoint(QPointF point, const QRectF& captured);

// The clicks visible at `t` (t - effectDuration <= time <= t), as a view into `clicks`,
// which must be sorted by time. Runs for every video frame: a binary search, no copy.
std::span<const RecordedClick> activeClicks(const QList<RecordedClick>& clicks, double t);

} // namespace ClickTimeline

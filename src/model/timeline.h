#pragma once

#include <QList>
#include <QString>

struct LayoutCue;
struct RemovedRange;

// A stretch of the recording that survives trimming and deleted sections; start < end.
struct KeptSegment {
    double start = 0;
    double end = 0;

    friend bool operator==(const KeptSegment&, const KeptSegment&) = default;
};

// The trim range after clamping to the recording; lower <= upper always.
struct TrimRange {
    double lower = 0;
    double upper = 0;

    friend bool operator==(const TrimRange&, const TrimRange&) = default;
};

// Pure functions over a recording's time axis (seconds from the start of the recording).
// Every input is accepted; non-finite values give the neutral results described below.
namespace Timeline {

// Clamps the trim to 0…duration; a NaN start or duration counts as 0, a NaN end as the start.
TrimRange trimRange(double start, double end, double duration);

// The ascending, non-overlapping stretches of the trim range that no valid removed range
// covers. Invalid ranges (non-finite, or start >= end) are ignored.
QList<KeptSegment> keptSegments(const QList<RemovedRange>& removed, double start, double end, double duration);

// 0, the duration and every cue time strictly between them, ascending and distinct.
QList<double> layoutSegments(const QList<LayoutCue>& cues, double duration);

// "mm:ss" of the whole seconds; minutes do not wrap at an hour.
QString label(double seconds);

// "mm:ss.hh" with the seconds rounded to hundredths by the formatting.
QString preciseLabel(double seconds);

// Whether pressing play at t must first seek back to the trim start: t before the start, or
// within one media tick (1/60000 s) of the end.
bool needsRestart(double t, double start, double end);

} // namespace Timeline

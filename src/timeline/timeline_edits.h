#pragma once

#include "model/video_edits.h"

#include <QList>

#include <optional>

// A stretch of the trim range between two boundaries, both ends included.
struct TimelineSection {
    double lower = 0;
    double upper = 0;

    friend bool operator==(const TimelineSection&, const TimelineSection&) = default;
};

// What the section editing reads: the working edits, the stored duration, the playhead and
// the selected section.
struct TimelineEditState {
    VideoEdits edits;
    double duration = 0;
    double time = 0;
    std::optional<TimelineSection> selection;
};

// The outcome of one step: the edits and the selection to write back, where to move the
// playhead first (when at all), and whether the step is a finished edit to commit.
struct TimelineEditResult {
    VideoEdits edits;
    std::optional<TimelineSection> selection;
    std::optional<double> seek;
    bool commit = false;
};

// The timeline's section editing, without a view: every step takes the current state and
// gives the new one, so a step either changes what it should or nothing.
namespace TimelineEdits {

// Seconds a handle keeps between the trim start and end, and an accessibility step.
inline constexpr double minimumTrim = 0.1;
inline constexpr double trimStep = 0.1;
// Releasing the end handle shows the last frame rather than the end itself.
inline constexpr double endHandleLeadIn = 0.034;
// Kept video that a deletion must leave.
inline constexpr double minimumKept = 0.05;

// The duration times are mapped with: the stored one above 0.1, else 0.1.
double effectiveDuration(double duration);

// The trim start, the trim end and the split points strictly between them, each once,
// ascending, as consecutive closed ranges; none when start and end are equal.
QList<TimelineSection> sections(const VideoEdits& edits);

// The first section whose lower bound is at most t and whose upper bound lies after it.
std::optional<TimelineSection> sectionAt(const VideoEdits& edits, double t);

// Seeks to t and selects the section under it. Never commits.
TimelineEditResult selectAt(const TimelineEditState& state, double t);

// Splits at the playhead and selects the section that begins there; a refused split
// changes nothing and commits nothing.
TimelineEditResult splitAtPlayhead(const TimelineEditState& state);

// Whether deleting the selection still leaves more than minimumKept seconds of video.
bool canDeleteSelection(const TimelineEditState& state);

// Appends the selection to the removed ranges and clears it. Without a selection, nothing.
TimelineEditResult deleteSelection(const TimelineEditState& state);

// Empties the removed ranges (an empty list, not an absent one); the selection stays.
TimelineEditResult restoreDeletedSections(const TimelineEditState& state);

// Whether the trim differs from the whole recording (exact comparison).
bool canResetTrim(const TimelineEditState& state);

// Trims to 0 and the stored duration (without the 0.1 floor) and clears the selection.
TimelineEditResult resetTrim(const TimelineEditState& state);

// One move of a trim handle to x of a timeline `width` wide; commits nothing.
TimelineEditResult dragTrimHandle(const TimelineEditState& state, double x, double width, bool isStart);

// The end of a handle drag: shows the new trim start, or just before the trim end, and commits.
TimelineEditResult finishTrimDrag(const TimelineEditState& state, bool isStart);

// One accessibility step of a handle, by trimStep up or down; commits every step.
TimelineEditResult adjustTrim(const TimelineEditState& state, bool increment, bool isStart);

} // namespace TimelineEdits

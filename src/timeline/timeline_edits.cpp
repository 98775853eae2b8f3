#include "timeline/timeline_edits.h"

#include "model/removed_range.h"
#include "model/timeline.h"

#include <algorithm>
#include <cmath>

namespace {

// The unchanged state, as a result that commits nothing.
TimelineEditResult unchanged(const TimelineEditState& state)
{
    return {state.edits, state.selection, std::nullopt, false};
}

} // namespace

namespace TimelineEdits {

double effectiveDuration(double duration)
{
    // NaN fails the comparison and takes the floor as well.
    return duration > minimumTrim ? duration : minimumTrim;
}

QList<TimelineSection> sections(const VideoEdits& edits)
{
    QList<double> bounds{edits.start, edits.end};
    for (const double p : edits.splitPoints.value_or(QList<double>())) {
        if (edits.start < p && p < edits.end)
            bounds.append(p);
    }
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    QList<TimelineSection> result;
    for (qsizetype i = 1; i < bounds.size(); ++i)
        result.append({bounds[i - 1], bounds[i]});
    return result;
}

std::optional<TimelineSection> sectionAt(const VideoEdits& edits, double t)
{
    for (const TimelineSection& section : sections(edits)) {
        if (section.lower <= t && section.upper > t)
            return section;
    }
    return std::nullopt;
}

TimelineEditResult selectAt(const TimelineEditState& state, double t)
{
    return {state.edits, sectionAt(state.edits, t), t, false};
}

TimelineEditResult splitAtPlayhead(const TimelineEditState& state)
{
    VideoEdits edits = state.edits;
    if (!edits.split(state.time))
        return unchanged(state);
    std::optional<TimelineSection> selection;
    for (const TimelineSection& section : sections(edits)) {
        if (section.lower >= state.time - 0.001) {
            selection = section;
            break;
        }
    }
    return {edits, selection, std::nullopt, true};
}

bool canDeleteSelection(const TimelineEditState& state)
{
    if (!state.selection)
        return false;
    QList<RemovedRange> candidate = state.edits.removedRanges.value_or(QList<RemovedRange>());
    candidate.append(RemovedRange(state.selection->lower, state.selection->upper));
    const QList<KeptSegment> kept = Timeline::keptSegments(candidate, state.edits.start, state.edits.end,
                                                           effectiveDuration(state.duration));
    double total = 0;
    for (const KeptSegment& segment : kept)
        total += segment.end - segment.start;
    return !kept.isEmpty() && total > minimumKept;
}

TimelineEditResult deleteSelection(const TimelineEditState& state)
{
    if (!state.selection)
        return unchanged(state);
    VideoEdits edits = state.edits;
    QList<RemovedRange> ranges = edits.removedRanges.value_or(QList<RemovedRange>());
    ranges.append(RemovedRange(state.selection->lower, state.selection->upper));
    edits.removedRanges = ranges;
    return {edits, std::nullopt, std::nullopt, true};
}

TimelineEditResult restoreDeletedSections(const TimelineEditState& state)
{
    VideoEdits edits = state.edits;
    edits.removedRanges = QList<RemovedRange>();
    return {edits, state.selection, std::nullopt, true};
}

bool canResetTrim(const TimelineEditState& state)
{
    return !(state.edits.start == 0 && state.edits.end == state.duration);
}

TimelineEditResult resetTrim(const TimelineEditState& state)
{
    VideoEdits edits = state.edits;
    edits.start = 0;
    edits.end = state.duration;
    return {edits, std::nullopt, std::nullopt, true};
}

TimelineEditResult dragTrimHandle(const TimelineEditState& state, double x, double width, bool isStart)
{
    const double d = effectiveDuration(state.duration);
    double t = x / width * d;
    if (!(t >= 0))
        t = 0;
    if (t > d)
        t = d;
    VideoEdits edits = state.edits;
    if (isStart)
        edits.start = std::min(t, edits.end - minimumTrim);
    else
        edits.end = std::max(t, edits.start + minimumTrim);
    return {edits, std::nullopt, std::nullopt, false};
}

TimelineEditResult finishTrimDrag(const TimelineEditState& state, bool isStart)
{
    const VideoEdits& edits = state.edits;
    const double seek = isStart ? edits.start : std::max(edits.start, edits.end - endHandleLeadIn);
    return {edits, state.selection, seek, true};
}

TimelineEditResult adjustTrim(const TimelineEditState& state, bool increment, bool isStart)
{
    const double step = increment ? trimStep : -trimStep;
    VideoEdits edits = state.edits;
    if (isStart)
        edits.start = std::min(std::max(edits.start + step, 0.0), edits.end - minimumTrim);
    else
        edits.end = std::max(edits.start + minimumTrim, std::min(edits.end + step, effectiveDuration(state.duration)));
    return {edits, state.selection, std::nullopt, true};
}

} // namespace TimelineEdits

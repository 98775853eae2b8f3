#include "timeline/timeline_geometry.h"

#include "model/capture_project.h"
#include "model/timeline.h"

#include <algorithm>

namespace {

double laneHeight(TimelineLane lane)
{
    switch (lane) {
    case TimelineLane::screen:
    case TimelineLane::camera:
        return 42;
    case TimelineLane::microphone:
    case TimelineLane::systemAudio:
        return 30;
    case TimelineLane::layout:
    case TimelineLane::captions:
    case TimelineLane::zoom:
        return 24;
    case TimelineLane::walkthrough:
        return 28;
    }
    return 0;
}

template <typename List>
bool holdsAny(const std::optional<List>& list)
{
    return list && !list->isEmpty();
}

} // namespace

namespace TimelineGeometry {

double xPosition(double t, double duration, double width)
{
    const double x = t / duration * width;
    if (!(x >= 0))
        return 0;
    return std::min(x, width);
}

double timeAt(double x, double duration, double width)
{
    const double t = x / width * duration;
    if (!(t >= 0))
        return 0;
    return std::min(t, duration);
}

double spanWidth(double start, double end, double duration, double width)
{
    double w = (end - start) / duration * width;
    if (!(w >= 0))
        w = 0;
    return std::max(std::min(w, width), 1.0);
}

double contentWidth(double visibleWidth, double zoom)
{
    return std::max(visibleWidth - 2 * sideInset, narrowestWidth) * zoom;
}

QList<LanePlace> lanes(const CaptureProject& project)
{
    QList<TimelineLane> shown{TimelineLane::screen};
    if (project.camera)
        shown << TimelineLane::camera << TimelineLane::layout;
    if (project.microphone)
        shown << TimelineLane::microphone;
    if (project.systemAudio)
        shown << TimelineLane::systemAudio;
    if (holdsAny(project.edits.captions))
        shown << TimelineLane::captions;
    if (holdsAny(project.edits.zoomMarkers))
        shown << TimelineLane::zoom;
    if (holdsAny(project.edits.walkthrough))
        shown << TimelineLane::walkthrough;
    QList<LanePlace> places;
    double top = 0;
    for (const TimelineLane lane : shown) {
        if (!places.isEmpty())
            top += rowGap;
        places.append({lane, top, laneHeight(lane)});
        top += laneHeight(lane);
    }
    return places;
}

double lanesHeight(const CaptureProject& project)
{
    const LanePlace last = lanes(project).constLast();
    return last.top + last.height;
}

double areaHeight(const CaptureProject& project)
{
    return lanesHeight(project) + rulerHeight + rowGap + 7;
}

const LanePlace* laneAt(const QList<LanePlace>& places, double y)
{
    for (const LanePlace& place : places) {
        if (place.top <= y && y < place.top + place.height)
            return &place;
    }
    return nullptr;
}

QString laneAccessibleName(TimelineLane lane)
{
    switch (lane) {
    case TimelineLane::screen:
        return QStringLiteral("Screen video track");
    case TimelineLane::camera:
        return QStringLiteral("Camera video track");
    case TimelineLane::microphone:
        return QStringLiteral("Microphone waveform");
    case TimelineLane::systemAudio:
        return QStringLiteral("Computer audio waveform");
    case TimelineLane::walkthrough:
        return QStringLiteral("Walkthrough overlays");
    case TimelineLane::layout:
    case TimelineLane::captions:
    case TimelineLane::zoom:
        break;
    }
    return {};
}

QList<RulerTick> rulerTicks(double duration, double width)
{
    QList<RulerTick> ticks;
    for (int i = 0; i < rulerTickCount; ++i) {
        const int last = rulerTickCount - 1;
        ticks.append({width * i / last, Timeline::label(i * duration / last)});
    }
    return ticks;
}

} // namespace TimelineGeometry

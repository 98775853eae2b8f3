#pragma once

#include <QList>
#include <QString>

struct CaptureProject;

// The lanes of the timeline, top to bottom.
enum class TimelineLane { screen, camera, layout, microphone, systemAudio, captions, zoom, walkthrough };

// Where one shown lane lies: its top below the top of the lane stack, and its height.
struct LanePlace {
    TimelineLane lane = TimelineLane::screen;
    double top = 0;
    double height = 0;

    friend bool operator==(const LanePlace&, const LanePlace&) = default;
};

// One mark of the ruler: its label and the x its centre sits at.
struct RulerTick {
    double x = 0;
    QString label;
};

// Time to position and back, the content width and the lane stack of the timeline. Times are
// seconds; positions are points from the left edge of the content (or the top of the lanes).
namespace TimelineGeometry {

inline constexpr double rulerHeight = 30;
inline constexpr double rowGap = 5; // between the ruler and the lanes, and between lanes
inline constexpr double sideInset = 20;
inline constexpr double narrowestWidth = 320;
inline constexpr double handleWidth = 14;
inline constexpr double playheadWidth = 2;
inline constexpr double playheadOverhang = 4;
inline constexpr double splitLineWidth = 2;
inline constexpr int rulerTickCount = 7;

// t / duration × width, raised to 0 (also for NaN), then lowered to width.
double xPosition(double t, double duration, double width);

// The time under x: x / width × duration, raised to 0, then lowered to the duration.
double timeAt(double x, double duration, double width);

// The width of a span from start to end: raised to 0, lowered to width, then at least 1.
double spanWidth(double start, double end, double duration, double width);

// max(visibleWidth − the two side insets, narrowestWidth) × zoom.
double contentWidth(double visibleWidth, double zoom);

// The shown lanes, with their places in the stack.
QList<LanePlace> lanes(const CaptureProject& project);

// The height of the lane stack: every shown lane and the gap above it.
double lanesHeight(const CaptureProject& project);

// The lane stack with the ruler above it and the room below: lanesHeight + 42.
double areaHeight(const CaptureProject& project);

// The shown lane at y below the top of the lanes; none in a gap or outside.
const LanePlace* laneAt(const QList<LanePlace>& places, double y);

// What a screen reader says for a lane; empty for the lanes that carry no name of their own.
QString laneAccessibleName(TimelineLane lane);

// The seven marks of the ruler, both ends included.
QList<RulerTick> rulerTicks(double duration, double width);

} // namespace TimelineGeometry

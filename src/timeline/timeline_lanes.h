#pragma once

#include "model/camera_layout.h"
#include "timeline/timeline_geometry.h"
#include "video/audio_waveform.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QUuid>

#include <optional>

struct CaptureProject;
struct VideoEdits;

// What the media lanes show once loaded: the thumbnails of the two video tracks and the
// levels of the two audio tracks.
struct TimelineMedia {
    QList<QImage> screenFrames;
    QList<QImage> cameraFrames;
    AudioWaveformData microphoneWave;
    AudioWaveformData systemWave;
};

// One labelled block of a marker lane, in the lane's own coordinates.
struct MarkerBlock {
    QUuid id;
    QRectF rect;
    QString title;
    QString symbol;                      // a palette symbol, when the block shows one
    std::optional<CameraLayout> layout;  // a layout block's picture instead of a symbol
    QString toolTip;                     // empty where the block has none
    double time = 0;                     // where a click moves the playhead
    QString inspector;                   // the panel a click opens; empty for none
};

// What a click on a lane asks for: the section under an x selected (video lanes), the
// playhead moved to a time (marker blocks), and an inspector panel opened.
struct LaneAction {
    enum class Kind { none, selectAtX, seek };
    Kind kind = Kind::none;
    double value = 0; // the x for selectAtX, the time for seek
    QString inspector;

    friend bool operator==(const LaneAction&, const LaneAction&) = default;
};

// What the media and marker lanes hold and where: the thumbnail requests and strip, the
// waveform bars, the marker blocks and what a click on a lane does. Times are seconds,
// positions points from the lane's left edge; `duration` is the effective duration D and
// `width` the content width W.
namespace TimelineLanes {

inline constexpr int thumbnailCount = 10;
inline constexpr QSize thumbnailBounds{160, 100};
inline constexpr double waveformBarHeight = 26;
inline constexpr double markerHeight = 24;
inline constexpr double layoutGap = 3;
inline constexpr double shortestNote = 16;

// The file times of the ten pictures of a track starting `offset` into the recording:
// i × duration / 10 − offset, raised to 0.
QList<double> thumbnailTimes(double duration, double offset);

// The frames of `count` pictures in a lane: each width / count wide (the whole lane for
// none), one point apart, so the last ones run past the lane's right edge.
QList<QRectF> thumbnailFrames(qsizetype count, double width, double height);

// The part of `picture` that fills `frame` when scaled to cover it, centred.
QRectF aspectFillSource(QSize picture, QSizeF frame);

// The bars of a waveform of a file starting `offset` into the recording, in a lane `height`
// high: one per level from the file's start across the part of the lane it covers, at
// least one point wide and high, centred vertically. None without levels.
QList<QRectF> waveformBars(const AudioWaveformData& wave, double offset, double duration, double width,
                           double height);

// The blocks of a marker lane, in drawing order (later ones lie over earlier ones); none
// for the media lanes.
QList<MarkerBlock> blocks(TimelineLane lane, const VideoEdits& edits, double duration, double width);

// The block under a point of the lane: the topmost one whose rectangle holds it.
const MarkerBlock* blockAt(const QList<MarkerBlock>& blocks, QPointF point);

// What a click at `point` in `lane` does, given the lane's blocks.
LaneAction actionAt(TimelineLane lane, const QList<MarkerBlock>& blocks, QPointF point);

} // namespace TimelineLanes

#pragma once

#include "model/camera_layout.h"
#include "model/caption_style.h"
#include "model/capture_format.h"
#include "model/click_effects.h"
#include "model/layout_cue.h"
#include "model/removed_range.h"
#include "model/video_caption.h"
#include "model/video_export_options.h"
#include "model/video_framing.h"
#include "model/walkthrough_cue.h"
#include "model/zoom_marker.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

class JsonReader;
class QJsonObject;

// The edit state of one recording: everything the user changes without touching the track
// files. Times are seconds on the recording's own axis. Screenshots carry the default value.
struct VideoEdits {
    double start = 0;
    double end = 0;
    CaptureFormat format = CaptureFormat::free;
    QList<LayoutCue> cues{LayoutCue(0, CameraLayout::screen)};
    float microphoneVolume = 1;
    float systemVolume = 1;
    // Keyed by the layout's raw value; a layout without an entry uses VideoFraming().
    std::optional<QMap<QString, VideoFraming>> cameraFraming;
    std::optional<QMap<QString, VideoFraming>> screenFraming;
    double cameraSize = 0.28;
    // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; cues may override it.
    qint64 cameraCorner = 3;
    bool mirrorCamera = true;
    std::optional<QList<RemovedRange>> removedRanges;
    std::optional<QList<double>> splitPoints;
    std::optional<VideoExportOptions> exportOptions;
    std::optional<QList<ZoomMarker>> zoomMarkers;
    std::optional<CaptionStyle> captionStyle; // absent: CaptionStyle()
    std::optional<QList<VideoCaption>> captions;
    std::optional<bool> captionsEnabled; // absent counts as false
    std::optional<QList<WalkthroughCue>> walkthrough;
    std::optional<ClickEffects> clickEffects;

    // Why the recording cannot be split at t (a sentence for the user), or absent when it can.
    std::optional<QString> splitProblem(double t) const;
    // Adds t to the split points when splitProblem(t) allows it; returns whether it did.
    bool split(double t);

    // The layout in force at t: the last cue (in time order) at or before t, else screen.
    CameraLayout layout(double t) const;
    // The camera corner in force at t: that cue's corner, else the cameraCorner field.
    qint64 cameraCornerAt(double t) const;
    // Replaces the cues within 0.1 s of t by one new cue at t (at 0 when t is negative or NaN).
    void setLayout(CameraLayout layout, std::optional<qint64> corner, double t);

    QJsonObject toJson() const;
    static VideoEdits fromJson(const JsonReader& reader);

    friend bool operator==(const VideoEdits&, const VideoEdits&) = default;
};

#pragma once

#include "platform/media_probe.h"
#include "video/click_video_instruction.h"
#include "video/composition_instruction.h"

#include <QList>
#include <QMap>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

// A recording assembled for playback or export, as plain values: no decoder is open until
// something draws or plays it. Times are counts of 1/60000 s (compositionTimeScale).

// One stretch of a track file placed on the output timeline.
struct TrackEdit {
    QString file;            // the track file's path
    qint64 sourceStart = 0;  // where the stretch starts on the file's clock
    qint64 outputStart = 0;  // where it plays on the output timeline
    qint64 length = 0;

    qint64 outputEnd() const { return outputStart + length; }
    bool operator==(const TrackEdit&) const = default;
};

struct CompositionTrack {
    qint32 id = 0;
    MediaType type = MediaType::video;
    QList<TrackEdit> edits; // in output order, not overlapping

    // From the start of the first edit to the end of the last; empty without edits.
    CompositionTimeRange timeRange() const;
    // The edit playing at output time `t`, if any.
    std::optional<TrackEdit> editAt(qint64 t) const;
};

// The tracks of a recording placed on one timeline.
struct Composition {
    QList<CompositionTrack> tracks;

    // Adds an empty track: with `preferredID` when that is above 0 and free, else with the
    // next free id. Returns its id.
    qint32 addTrack(MediaType type, qint32 preferredID = 0);
    const CompositionTrack* track(qint32 id) const;
    // Places `length` ticks of `file` from `sourceStart` at output time `at` on track `id`.
    void insert(qint32 id, const QString& file, qint64 sourceStart, qint64 length, qint64 at);
    // Copies what `from` plays within `range` to track `id`, starting at `at`; the gaps
    // between its edits stay gaps.
    void insert(qint32 id, const CompositionTrack& from, CompositionTimeRange range, qint64 at);
    // The end of the latest material.
    qint64 duration() const;
};

// One instruction of a video composition: the plain segment, and when the frame compositor
// draws the edits over it, the wrapped form it reads instead.
struct VideoCompositionInstruction {
    CompositionInstruction base;
    std::shared_ptr<ClickVideoInstruction> click;

    const CompositionTimeRange& timeRange() const { return base.timeRange; }
};

// How the tracks become pictures: the canvas size, the frame rate and one instruction per
// segment of the output timeline, in order.
struct VideoComposition {
    QSizeF renderSize;
    qint64 frameRate = 30; // frames per second: each frame lasts 1 / frameRate s
    QList<VideoCompositionInstruction> instructions;
    // The frame compositor draws every frame (click highlights, captions, zooms or notes);
    // otherwise the layers are only placed.
    bool customCompositor = false;
};

// Each audio track's volume, from time 0 for the whole track; a track without an entry is
// not heard.
struct AudioMix {
    QMap<qint32, float> volumes;
};

// A recording assembled for playback or export. The caller owns the three parts.
struct VideoCompositionResult {
    std::shared_ptr<Composition> asset;
    std::shared_ptr<VideoComposition> video;
    std::shared_ptr<AudioMix> audio;
};

// What the preview player plays: the composition with its video composition and audio mix.
struct PlayerItem {
    std::shared_ptr<const Composition> asset;
    std::shared_ptr<const VideoComposition> videoComposition;
    std::shared_ptr<const AudioMix> audioMix;
};

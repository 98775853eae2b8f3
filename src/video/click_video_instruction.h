#pragma once

#include "model/caption_style.h"
#include "model/click_effects.h"
#include "model/recorded_click.h"
#include "model/video_caption.h"
#include "model/walkthrough_cue.h"
#include "model/zoom_marker.h"
#include "video/composition_instruction.h"

#include <QList>

// One segment of a recording's composition together with the edits drawn over it: click
// highlights, zooms, walkthrough cues and captions, all timed in the recording's own seconds
// (output time + `sourceOffset`).
struct ClickVideoInstruction {
    CompositionTimeRange timeRange;
    bool enablePostProcessing = false;
    bool containsTweening = true; // every frame is drawn anew
    qint32 passthroughTrackID = 0; // no pass-through
    QList<qint32> requiredSourceTrackIDs;
    QList<VideoLayerInstruction> layers; // first on top
    qint32 screenID = 0;                  // the track that carries the screen video
    QList<RecordedClick> clicks;          // sorted by time
    ClickEffects effects;
    CaptionStyle captionStyle;
    QList<WalkthroughCue> walkthrough; // the one field a caller may replace later
    QList<ZoomMarker> zooms;
    QList<VideoCaption> captions;
    double sourceOffset = 0;

    ClickVideoInstruction() = default;
    ClickVideoInstruction(const CompositionInstruction& base, qint32 screenID, QList<RecordedClick> clicks,
                          ClickEffects effects, double sourceOffset, QList<VideoCaption> captions,
                          CaptionStyle captionStyle, QList<ZoomMarker> zooms, QList<WalkthroughCue> walkthrough);
};

#include "video/click_video_instruction.h"

ClickVideoInstruction::ClickVideoInstruction(const CompositionInstruction& base, qint32 screenID,
                                             QList<RecordedClick> clicks, ClickEffects effects, double sourceOffset,
                                             QList<VideoCaption> captions, CaptionStyle captionStyle,
                                             QList<ZoomMarker> zooms, QList<WalkthroughCue> walkthrough)
    : timeRange(base.timeRange),
      layers(base.layers),
      screenID(screenID),
      clicks(std::move(clicks)),
      effects(std::move(effects)),
      captionStyle(std::move(captionStyle)),
      walkthrough(std::move(walkthrough)),
      zooms(std::move(zooms)),
      captions(std::move(captions)),
      sourceOffset(sourceOffset)
{
    requiredSourceTrackIDs.reserve(layers.size());
    for (const VideoLayerInstruction& layer : layers)
        requiredSourceTrackIDs.append(layer.trackID);
}

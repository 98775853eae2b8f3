#pragma once

#include "video/composition.h"
#include "video/frame_compositor.h"

#include <QHash>
#include <QImage>
#include <QList>

#include <map>
#include <memory>

class MediaReaders;
class VideoTrackReader;

// Draws the frames of a composition. For output time t it finds the instruction that covers
// t, takes for each layer the last frame at or before the edit's source time from a reader
// of that track's file, and composes them with a FrameCompositor of its own. Readers open
// when first needed and stay open: times that only grow decode forward and seek only at
// cuts. One thread at a time; the compositor's caches belong to that thread.
class CompositionRenderer {
public:
    CompositionRenderer(MediaReaders& readers, std::shared_ptr<const Composition> asset,
                        std::shared_ptr<const VideoComposition> video,
                        FrameCompositor::CardRenderer renderCard = CaptionPainter::render);
    ~CompositionRenderer();

    CompositionRenderer(const CompositionRenderer&) = delete;
    CompositionRenderer& operator=(const CompositionRenderer&) = delete;

    // The frame at output time `t` (ticks), of the render size. A layer whose track has no
    // frame there (before its first, after its last, or one that cannot be decoded) is left
    // out. Throws KelvError with a sentence when a track file cannot be opened or the frame
    // cannot be drawn.
    QImage render(qint64 t);

    // What render(t) hands the compositor: the instruction and each layer's frame.
    FrameRequest request(qint64 t);

private:
    struct Track {
        QString file;
        std::unique_ptr<VideoTrackReader> reader;
        QSize size;
    };

    // The instruction covering t: the last that starts at or before it, if t lies inside.
    const VideoCompositionInstruction* instructionAt(qint64 t) const;
    std::shared_ptr<const ClickVideoInstruction> wrapped(const VideoCompositionInstruction& instruction);
    Track* trackFor(qint32 id, const QString& file);
    std::optional<SourceFrame> frameOf(const VideoLayerInstruction& layer, qint64 t, const QTransform& zoom);

    MediaReaders& readers_;
    std::shared_ptr<const Composition> asset_;
    std::shared_ptr<const VideoComposition> video_;
    FrameCompositor compositor_;
    std::map<qint32, Track> tracks_;
    // Plain instructions, wrapped once so the compositor can place their layers.
    QHash<const VideoCompositionInstruction*, std::shared_ptr<const ClickVideoInstruction>> plain_;
};

#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QTransform>

#include <optional>

// Times of a composition: whole counts of 1/60000 s, so cuts and boundaries add up exactly.
inline constexpr qint64 compositionTimeScale = 60000;

// A stretch of a composition's output timeline, start inclusive, end exclusive.
struct CompositionTimeRange {
    qint64 start = 0;
    qint64 duration = 0;

    qint64 end() const { return start + duration; }
    bool operator==(const CompositionTimeRange&) const = default;
};

// How one track's picture lands on the output canvas for a whole instruction: a transform
// from the track's pixels to canvas pixels and the part of the track that is shown, both in
// top-left coordinates. No transform means the picture stays where it is; no crop shows the
// whole picture.
struct VideoLayerInstruction {
    qint32 trackID = 0;
    QTransform transform;
    std::optional<QRectF> cropRectangle;

    bool operator==(const VideoLayerInstruction&) const = default;
};

// One segment of a composition: its time range, the canvas colour and the layers drawn on it,
// the first on top.
struct CompositionInstruction {
    CompositionTimeRange timeRange;
    QColor backgroundColor;
    QList<VideoLayerInstruction> layers;
};

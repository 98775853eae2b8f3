#include "timeline/timeline_lanes.h"

#include "model/timeline.h"
#include "model/video_edits.h"

#include <algorithm>
#include <cmath>

namespace G = TimelineGeometry;

namespace {

// (end − start) / D × W, raised to 0 (also for NaN), then lowered to W.
double clampedSpan(double start, double end, double duration, double width)
{
    const double span = (end - start) / duration * width;
    if (!(span >= 0))
        return 0;
    return std::min(span, width);
}

QList<MarkerBlock> layoutBlocks(const VideoEdits& edits, double duration, double width)
{
    QList<LayoutCue> cues = edits.cues;
    std::stable_sort(cues.begin(), cues.end(), [](const LayoutCue& a, const LayoutCue& b) { return a.time < b.time; });
    QList<MarkerBlock> result;
    result.reserve(cues.size());
    for (qsizetype i = 0; i < cues.size(); ++i) {
        const LayoutCue& cue = cues.at(i);
        const double end = i + 1 < cues.size() ? cues.at(i + 1).time : duration;
        const double blockWidth = std::max(clampedSpan(cue.time, end, duration, width) - TimelineLanes::layoutGap, 1.0);
        MarkerBlock block;
        block.id = cue.id;
        block.rect = QRectF(G::xPosition(cue.time, duration, width), 0, blockWidth, TimelineLanes::markerHeight);
        block.title = cue.layout.title();
        block.layout = cue.layout;
        block.toolTip = block.title + QStringLiteral(" from ") + Timeline::label(cue.time);
        block.time = cue.time;
        result.append(block);
    }
    return result;
}

QList<MarkerBlock> captionBlocks(const VideoEdits& edits, double duration, double width)
{
    QList<MarkerBlock> result;
    for (const VideoCaption& caption : edits.captions.value_or(QList<VideoCaption>())) {
        MarkerBlock block;
        block.id = caption.id;
        block.rect = QRectF(G::xPosition(caption.start, duration, width), 0,
                            std::max(clampedSpan(caption.start, caption.end, duration, width), 1.0),
                            TimelineLanes::markerHeight);
        block.title = caption.text;
        block.time = caption.start;
        block.inspector = QStringLiteral("captions");
        result.append(block);
    }
    return result;
}

QList<MarkerBlock> zoomBlocks(const VideoEdits& edits, double duration, double width)
{
    QList<MarkerBlock> result;
    for (const ZoomMarker& marker : edits.zoomMarkers.value_or(QList<ZoomMarker>())) {
        MarkerBlock block;
        block.id = marker.id;
        block.rect = QRectF(G::xPosition(marker.start, duration, width), 0,
                            std::max(clampedSpan(marker.start, marker.end, duration, width), 1.0),
                            TimelineLanes::markerHeight);
        block.title = QStringLiteral("Zoom");
        block.symbol = QStringLiteral("plus.magnifyingglass");
        block.time = marker.start;
        block.inspector = QStringLiteral("zoom");
        result.append(block);
    }
    return result;
}

// Notes sit where their start is, unclamped, and stay wide enough to hit however short.
QList<MarkerBlock> walkthroughBlocks(const VideoEdits& edits, double duration, double width)
{
    constexpr double laneHeight = 28;
    QList<MarkerBlock> result;
    for (const WalkthroughCue& cue : edits.walkthrough.value_or(QList<WalkthroughCue>())) {
        const double x = width * cue.start / duration;
        if (!std::isfinite(x))
            continue;
        double blockWidth = width * (cue.end - cue.start) / duration;
        if (!(blockWidth >= TimelineLanes::shortestNote))
            blockWidth = TimelineLanes::shortestNote;
        MarkerBlock block;
        block.id = cue.id;
        block.rect = QRectF(x, (laneHeight - TimelineLanes::markerHeight) / 2, blockWidth, TimelineLanes::markerHeight);
        block.title = cue.click ? QStringLiteral("Click") : cue.text;
        block.symbol = cue.click ? QStringLiteral("cursorarrow.click") : QStringLiteral("text.bubble");
        block.toolTip = block.title + QStringLiteral(" at ") + Timeline::label(cue.start);
        block.time = cue.start;
        block.inspector = cue.click ? QStringLiteral("clicks") : QStringLiteral("walkthrough");
        result.append(block);
    }
    return result;
}

} // namespace

namespace TimelineLanes {

QList<double> thumbnailTimes(double duration, double offset)
{
    QList<double> times;
    times.reserve(thumbnailCount);
    for (int i = 0; i < thumbnailCount; ++i) {
        const double t = i * duration / thumbnailCount - offset;
        times.append(t >= 0 ? t : 0);
    }
    return times;
}

QList<QRectF> thumbnailFrames(qsizetype count, double width, double height)
{
    QList<QRectF> frames;
    frames.reserve(count);
    const double frameWidth = width / double(std::max<qsizetype>(count, 1));
    for (qsizetype i = 0; i < count; ++i)
        frames.append(QRectF(double(i) * (frameWidth + 1), 0, frameWidth, height));
    return frames;
}

QRectF aspectFillSource(QSize picture, QSizeF frame)
{
    if (picture.isEmpty() || frame.isEmpty())
        return QRectF(QPointF(0, 0), QSizeF(picture));
    const double scale = std::max(frame.width() / picture.width(), frame.height() / picture.height());
    const QSizeF shown(frame.width() / scale, frame.height() / scale);
    return QRectF(QPointF((picture.width() - shown.width()) / 2, (picture.height() - shown.height()) / 2), shown);
}

QList<QRectF> waveformBars(const AudioWaveformData& wave, double offset, double duration, double width, double height)
{
    if (wave.bins.isEmpty())
        return {};
    const double x0 = G::xPosition(offset, duration, width);
    const double shown = std::min(duration - offset, wave.duration);
    const double span = clampedSpan(0, shown, duration, width);
    const double step = span / AudioWaveform::binCount;
    const double barWidth = std::max(step - 1, 1.0);
    QList<QRectF> bars;
    bars.reserve(wave.bins.size());
    for (qsizetype i = 0; i < wave.bins.size(); ++i) {
        double level = wave.bins.at(i) * waveformBarHeight;
        if (!(level >= 1))
            level = 1;
        bars.append(QRectF(x0 + double(i) * step, (height - level) * 0.5, barWidth, level));
    }
    return bars;
}

QList<MarkerBlock> blocks(TimelineLane lane, const VideoEdits& edits, double duration, double width)
{
    switch (lane) {
    case TimelineLane::layout:
        return layoutBlocks(edits, duration, width);
    case TimelineLane::captions:
        return captionBlocks(edits, duration, width);
    case TimelineLane::zoom:
        return zoomBlocks(edits, duration, width);
    case TimelineLane::walkthrough:
        return walkthroughBlocks(edits, duration, width);
    case TimelineLane::screen:
    case TimelineLane::camera:
    case TimelineLane::microphone:
    case TimelineLane::systemAudio:
        break;
    }
    return {};
}

const MarkerBlock* blockAt(const QList<MarkerBlock>& blocks, QPointF point)
{
    for (auto it = blocks.crbegin(); it != blocks.crend(); ++it) {
        const QRectF& r = it->rect;
        // Closed on both sides, so a one-point block at the lane's right edge still takes clicks.
        if (point.x() >= r.left() && point.x() <= r.right() && point.y() >= r.top() && point.y() <= r.bottom())
            return &*it;
    }
    return nullptr;
}

LaneAction actionAt(TimelineLane lane, const QList<MarkerBlock>& blocks, QPointF point)
{
    switch (lane) {
    case TimelineLane::screen:
    case TimelineLane::camera:
        return {LaneAction::Kind::selectAtX, point.x(), {}};
    case TimelineLane::microphone:
    case TimelineLane::systemAudio:
        return {LaneAction::Kind::none, 0, QStringLiteral("audio")};
    case TimelineLane::layout:
    case TimelineLane::captions:
    case TimelineLane::zoom:
    case TimelineLane::walkthrough:
        if (const MarkerBlock* block = blockAt(blocks, point))
            return {LaneAction::Kind::seek, block->time, block->inspector};
        break;
    }
    return {};
}

} // namespace TimelineLanes

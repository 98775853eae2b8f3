#include "video/composition_renderer.h"

#include "platform/media_readers.h"
#include "platform/video_track_reader.h"
#include "video/frame_placement.h"

#include <algorithm>

namespace {

double seconds(qint64 ticks)
{
    return double(ticks) / compositionTimeScale;
}

} // namespace

CompositionRenderer::CompositionRenderer(MediaReaders& readers, std::shared_ptr<const Composition> asset,
                                         std::shared_ptr<const VideoComposition> video,
                                         FrameCompositor::CardRenderer renderCard)
    : readers_(readers), asset_(std::move(asset)), video_(std::move(video)), compositor_(std::move(renderCard))
{
}

CompositionRenderer::~CompositionRenderer() = default;

const VideoCompositionInstruction* CompositionRenderer::instructionAt(qint64 t) const
{
    const QList<VideoCompositionInstruction>& list = video_->instructions;
    const auto after = std::upper_bound(list.begin(), list.end(), t, [](qint64 time, const VideoCompositionInstruction& i) {
        return time < i.timeRange().start;
    });
    if (after == list.begin())
        return nullptr;
    const VideoCompositionInstruction& found = *std::prev(after);
    return t < found.timeRange().end() ? &found : nullptr;
}

std::shared_ptr<const ClickVideoInstruction> CompositionRenderer::wrapped(const VideoCompositionInstruction& instruction)
{
    if (instruction.click)
        return instruction.click;
    auto& slot = plain_[&instruction];
    if (!slot)
        slot = std::make_shared<ClickVideoInstruction>(instruction.base, 0, QList<RecordedClick>(), ClickEffects(), 0,
                                                       QList<VideoCaption>(), CaptionStyle(), QList<ZoomMarker>(),
                                                       QList<WalkthroughCue>());
    return slot;
}

CompositionRenderer::Track* CompositionRenderer::trackFor(qint32 id, const QString& file)
{
    Track& track = tracks_[id];
    if (!track.reader || track.file != file) {
        track.reader.reset();
        track.file = file;
        track.reader = readers_.openVideo(file); // throws with the file's sentence
        track.size = track.reader->size();
    }
    return &track;
}

std::optional<SourceFrame> CompositionRenderer::frameOf(const VideoLayerInstruction& layer, qint64 t,
                                                        const QTransform& zoom)
{
    const CompositionTrack* source = asset_->track(layer.trackID);
    if (!source)
        return std::nullopt;
    const std::optional<TrackEdit> edit = source->editAt(t);
    if (!edit)
        return std::nullopt;
    Track* track = trackFor(layer.trackID, edit->file);
    const double time = seconds(edit->sourceStart + (t - edit->outputStart));
    if (!track->reader->seek(time))
        return std::nullopt;
    // A file that ends before the composition says it does shows nothing after its end.
    if (const std::optional<double> end = track->reader->trackEnd(); end && time >= *end)
        return std::nullopt;
    if (track->size.isEmpty())
        return std::nullopt;

    const LayerTransform placement = FramePlacement::layer(layer, QSizeF(track->size), zoom);
    if (placement.crop.isEmpty())
        return std::nullopt;
    QImage image;
    bool placed = false;
    const QRect crop = placement.crop.toAlignedRect();
    if (FramePlacement::isScaleAndTranslate(placement) && QRectF(crop) == placement.crop) {
        // Scaled by the decoder's converter straight into its place: the compositor copies it.
        const QSize target = FramePlacement::targetRect(placement).size();
        if (target.isEmpty())
            return std::nullopt;
        image = track->reader->image(crop, target);
        placed = true;
    } else {
        image = track->reader->image(QRect(QPoint(0, 0), track->size), track->size);
    }
    if (image.isNull())
        return std::nullopt;
    return SourceFrame(std::move(image), track->size, placed);
}

FrameRequest CompositionRenderer::request(qint64 t)
{
    FrameRequest request;
    request.compositionTime = seconds(t);
    request.renderSize = video_->renderSize.toSize();
    const VideoCompositionInstruction* instruction = instructionAt(t);
    if (!instruction) {
        // Outside every instruction: the bare canvas.
        static const auto empty = std::make_shared<const ClickVideoInstruction>();
        request.instruction = empty;
        return request;
    }
    request.instruction = wrapped(*instruction);
    const ClickVideoInstruction& drawn = *request.instruction;
    const QTransform zoom = FramePlacement::zoom(drawn.zooms, request.compositionTime + drawn.sourceOffset,
                                                 QSizeF(request.renderSize));
    for (const VideoLayerInstruction& layer : drawn.layers) {
        if (request.sourceFrames.contains(layer.trackID))
            continue;
        if (std::optional<SourceFrame> frame = frameOf(layer, t, zoom))
            request.sourceFrames.insert(layer.trackID, std::move(*frame));
    }
    return request;
}

QImage CompositionRenderer::render(qint64 t)
{
    return compositor_.render(request(t));
}

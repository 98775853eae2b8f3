#include "video/composition_renderer.h"

#include "platform/media_readers.h"
#include "platform/video_track_reader.h"
#include "platform/worker_pool.h"
#include "video/frame_placement.h"

#include <QSemaphore>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <vector>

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
    // Found without operator[], which counts as a change: tracks are read side by side.
    const auto found = tracks_.find(id);
    Track& track = found != tracks_.end() ? found->second : tracks_[id];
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
    // The layers of each track, in order: the first that gives a frame gives the track's.
    std::vector<std::vector<const VideoLayerInstruction*>> tracks;
    for (const VideoLayerInstruction& layer : drawn.layers) {
        const auto same = std::find_if(tracks.begin(), tracks.end(),
                                       [&layer](const auto& layers) { return layers.front()->trackID == layer.trackID; });
        if (same == tracks.end())
            tracks.push_back({&layer});
        else
            same->push_back(&layer);
    }
    // Readers open here, one after the other, so the table of tracks stays as it is while
    // they are read.
    for (const auto& layers : tracks)
        if (const CompositionTrack* source = asset_->track(layers.front()->trackID))
            if (const std::optional<TrackEdit> edit = source->editAt(t))
                trackFor(layers.front()->trackID, edit->file);
    // Each track is read on a thread of its own, the first on this one: after a seek every
    // track decodes from its key frame, and side by side that takes only as long as the
    // longest.
    std::vector<std::optional<SourceFrame>> frames(tracks.size());
    std::vector<std::exception_ptr> failures(tracks.size());
    const auto read = [&](std::size_t i) {
        try {
            for (const VideoLayerInstruction* layer : tracks[i])
                if ((frames[i] = frameOf(*layer, t, zoom)))
                    break;
        } catch (...) {
            failures[i] = std::current_exception();
        }
    };
    QSemaphore done;
    for (std::size_t i = 1; i < tracks.size(); ++i)
        piecesPool().start([&read, &done, i] {
            read(i);
            done.release();
        });
    if (!tracks.empty())
        read(0);
    done.acquire(int(std::max<std::size_t>(tracks.size(), 1) - 1));
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);
    for (std::size_t i = 0; i < tracks.size(); ++i)
        if (frames[i])
            request.sourceFrames.insert(tracks[i].front()->trackID, std::move(*frames[i]));
    return request;
}

QImage CompositionRenderer::render(qint64 t)
{
    return compositor_.render(request(t));
}

#include "video/video_composer.h"

#include "model/caption_timeline.h"
#include "model/capture_geometry.h"
#include "model/capture_project.h"
#include "model/kelv_error.h"
#include "model/recording_bounds.h"
#include "model/timeline.h"
#include "platform/awaitables.h"
#include "platform/media_probe.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace {

struct Source {
    const char* name;
    std::optional<MediaFile> CaptureProject::*field;
    MediaType type;
};

// Handled in this order, one after another.
const Source sources[] = {
    {"screen", &CaptureProject::screen, MediaType::video},
    {"camera", &CaptureProject::camera, MediaType::video},
    {"microphone", &CaptureProject::microphone, MediaType::audio},
    {"system", &CaptureProject::systemAudio, MediaType::audio},
};

// A video source that was placed on the timeline.
struct PlacedTrack {
    qint32 id = 0;
    QSizeF naturalSize;
    QTransform preferredTransform;
    double start = 0; // seconds
    double end = 0;
};

// Material may start this much later than a segment's midpoint and still count.
constexpr double tolerance = 0.0001;

QColor background()
{
    return QColor::fromRgbF(0.055f, 0.065f, 0.09f, 1.0f);
}

double seconds(qint64 ticks)
{
    return double(ticks) / compositionTimeScale;
}

KelvError unopened(const char* name)
{
    return KelvError(QStringLiteral("The %1 track could not be opened.").arg(QLatin1String(name)));
}

// The edit data of a project that the frame compositor draws.
struct Overlays {
    ClickEffects effects;
    QList<KeptSegment> kept;
    QList<RecordedClick> keptClicks;
    QList<VideoCaption> captions;
    CaptionStyle captionStyle;
    QList<ZoomMarker> zooms;
    QList<WalkthroughCue> walkthrough;
    bool clicksShown = false;
    bool custom = false;

    explicit Overlays(const CaptureProject& project)
    {
        const VideoEdits& edits = project.edits;
        effects = edits.clickEffects.value_or(ClickEffects());
        kept = Timeline::keptSegments(edits.removedRanges.value_or(QList<RemovedRange>()), edits.start, edits.end,
                                      project.duration);
        for (const RecordedClick& click : project.clicks.value_or(QList<RecordedClick>())) {
            const KeptSegment* section = sectionAt(click.time);
            if (std::isfinite(click.time) && section && click.time < section->end)
                keptClicks.append(click);
        }
        std::stable_sort(keptClicks.begin(), keptClicks.end(),
                         [](const RecordedClick& a, const RecordedClick& b) { return a.time < b.time; });
        clicksShown = effects.enabled && !keptClicks.isEmpty();
        if (edits.captionsEnabled.value_or(false))
            captions = CaptionTimeline::normalized(edits.captions.value_or(QList<VideoCaption>()));
        captionStyle = edits.captionStyle.value_or(CaptionStyle());
        zooms = edits.zoomMarkers.value_or(QList<ZoomMarker>());
        walkthrough = edits.walkthrough.value_or(QList<WalkthroughCue>());
        custom = clicksShown || !captions.isEmpty() || !zooms.isEmpty() || !walkthrough.isEmpty();
    }

    // The last kept section that starts at or before t (sections are ascending and apart).
    const KeptSegment* sectionAt(double t) const
    {
        const auto after = std::upper_bound(kept.begin(), kept.end(), t,
                                            [](double time, const KeptSegment& s) { return time < s.start; });
        return after == kept.begin() ? nullptr : &*std::prev(after);
    }

    // The kept clicks with from ≤ time < to; they are sorted, so a slice of them.
    QList<RecordedClick> clicksBetween(double from, double to) const
    {
        const auto first = std::lower_bound(keptClicks.begin(), keptClicks.end(), from,
                                            [](const RecordedClick& c, double t) { return c.time < t; });
        const auto last = std::lower_bound(first, keptClicks.end(), to,
                                           [](const RecordedClick& c, double t) { return c.time < t; });
        return first < last ? QList<RecordedClick>(first, last) : QList<RecordedClick>();
    }

    std::shared_ptr<ClickVideoInstruction> wrap(const CompositionInstruction& base, qint32 screenID,
                                                QList<RecordedClick> clicks, double sourceOffset) const
    {
        return std::make_shared<ClickVideoInstruction>(base, screenID, std::move(clicks), effects, sourceOffset,
                                                       captions, captionStyle, zooms, walkthrough);
    }
};

// The cue in force at a time, as VideoEdits::layout and cameraCornerAt find it (the last at
// or before the time, in stable time order, cues without a time last), but sorted once:
// those sort a copy on every call, and a long recording has a thousand segments.
class CueLookup {
public:
    explicit CueLookup(const VideoEdits& edits) : cues_(edits.cues), corner_(edits.cameraCorner)
    {
        std::stable_sort(cues_.begin(), cues_.end(), [](const LayoutCue& a, const LayoutCue& b) {
            return a.time < b.time || (!std::isnan(a.time) && std::isnan(b.time));
        });
    }

    CameraLayout layout(double t) const
    {
        const LayoutCue* cue = at(t);
        return cue ? cue->layout : CameraLayout(CameraLayout::screen);
    }
    qint64 corner(double t) const
    {
        const LayoutCue* cue = at(t);
        return cue && cue->corner ? *cue->corner : corner_;
    }

private:
    const LayoutCue* at(double t) const
    {
        const auto after =
            std::partition_point(cues_.begin(), cues_.end(), [t](const LayoutCue& cue) { return cue.time <= t; });
        return after == cues_.begin() ? nullptr : &*std::prev(after);
    }

    QList<LayoutCue> cues_;
    qint64 corner_;
};

std::optional<VideoLayerInstruction> layer(const PlacedTrack& track, bool mirror, const VideoFraming& framing,
                                           const QRectF& target)
{
    const auto placed =
        VideoComposer::layerTransform(track.preferredTransform, mirror, framing, track.naturalSize, target);
    if (!placed)
        return std::nullopt;
    return VideoLayerInstruction{track.id, placed->transform, placed->crop};
}

VideoFraming framingFor(const std::optional<QMap<QString, VideoFraming>>& framings, CameraLayout layout)
{
    if (!framings)
        return {};
    return framings->value(layout.rawValue(), VideoFraming());
}

// The kept sections laid back to back: every track's material and every instruction
// re-timed, the instructions told how far the output lags the recording.
VideoCompositionResult cut(const Composition& full, std::shared_ptr<VideoComposition> video,
                           std::shared_ptr<AudioMix> audio, const QList<CompositionInstruction>& plain, qint32 screenID,
                           const Overlays& overlays)
{
    // A section that starts at or after the end of the material would have no length (or a
    // negative one): it is left out, and when nothing is left there is nothing to export.
    const qint64 end = full.duration();
    struct Section {
        KeptSegment kept;
        CompositionTimeRange source;
    };
    QList<Section> sections;
    for (const KeptSegment& kept : overlays.kept) {
        const qint64 from = VideoComposer::ticks(kept.start);
        const qint64 to = std::min(end, VideoComposer::ticks(kept.end));
        if (to > from)
            sections.append({kept, {from, to - from}});
    }
    if (sections.isEmpty())
        throw KelvError(QStringLiteral("Keep at least a short section of video to export."));

    auto composition = std::make_shared<Composition>();
    for (const CompositionTrack& track : full.tracks)
        composition->addTrack(track.type, track.id);

    QList<VideoCompositionInstruction> output;
    qint64 cursor = 0;
    for (const Section& section : sections) {
        const CompositionTimeRange& source = section.source;
        for (const CompositionTrack& track : full.tracks) {
            const CompositionTimeRange span = track.timeRange();
            const qint64 from = std::max(source.start, span.start);
            const qint64 to = std::min(source.end(), span.end());
            if (to > from)
                composition->insert(track.id, track, {from, to - from}, cursor + (from - source.start));
        }
        for (const CompositionInstruction& instruction : plain) {
            const qint64 from = std::max(source.start, instruction.timeRange.start);
            const qint64 to = std::min(source.end(), instruction.timeRange.end());
            if (to <= from)
                continue;
            CompositionInstruction moved{{cursor + (from - source.start), to - from},
                                         instruction.backgroundColor,
                                         instruction.layers};
            std::shared_ptr<ClickVideoInstruction> wrapped;
            if (overlays.custom)
                wrapped = overlays.wrap(moved, screenID, overlays.clicksBetween(section.kept.start, section.kept.end),
                                        seconds(from - moved.timeRange.start));
            output.append({std::move(moved), std::move(wrapped)});
        }
        cursor += source.duration;
    }
    video->instructions = output;
    return {composition, video, audio};
}

} // namespace

QSizeF VideoComposer::previewSize(QSizeF canvas)
{
    // Long side against long side: an upright canvas fits the bound turned upright.
    const QSizeF bounds = canvas.width() >= canvas.height() ? QSizeF(largestPreview) : QSizeF(largestPreview).transposed();
    if (canvas.width() <= bounds.width() && canvas.height() <= bounds.height())
        return canvas;
    // Whole pixels: the frames are drawn at the rounded size and the layers placed on it.
    const QSizeF fitted = canvas.scaled(bounds, Qt::KeepAspectRatio);
    return {std::max(1.0, std::round(fitted.width())), std::max(1.0, std::round(fitted.height()))};
}

qint64 VideoComposer::ticks(double seconds)
{
    // Ample for any recording, and far from the edge of 64 bits.
    constexpr double limit = 1e17;
    const double count = seconds * compositionTimeScale;
    if (std::isnan(count))
        return 0;
    return std::llround(std::clamp(count, -limit, limit));
}

QList<RecordedClick> VideoComposer::clicks(const QList<RecordedClick>& clicks, double from, double to)
{
    QList<RecordedClick> found;
    for (const RecordedClick& click : clicks)
        if (from <= click.time && click.time < to)
            found.append(click);
    return found;
}

PlayerItem VideoComposer::playerItem(const VideoCompositionResult& result)
{
    return {result.asset, result.video, result.audio};
}

VideoCompositionResult VideoComposer::composeNow(MediaProbe& probe, const CaptureProject& project,
                                                 const QString& folder, bool applyCuts,
                                                 const std::optional<VideoExportOptions>& exportOptions,
                                                 bool preview, std::stop_token stop)
{
    const VideoEdits& edits = project.edits;
    // The canvas is the recording's size: nothing is drawn at a size no recording has.
    if (const std::optional<QString> problem = RecordingBounds::sizeProblem(project.size()))
        throw KelvError(*problem);
    Composition composition;
    auto audio = std::make_shared<AudioMix>();
    QMap<QString, PlacedTrack> placed;

    for (const Source& source : sources) {
        const std::optional<MediaFile>& file = project.*source.field;
        if (!file)
            continue;
        if (stop.stop_requested())
            throw TaskCancelled();
        const QString path = QDir(folder).filePath(file->name);
        const std::optional<MediaTrackInfo> info = probe.firstTrack(path, source.type);
        if (!info)
            throw unopened(source.name);
        if (source.type == MediaType::video && !RecordingBounds::fits(info->naturalSize))
            throw KelvError(RecordingBounds::trackTooLarge(QLatin1String(source.name), info->naturalSize));
        // A hand-edited offset: before the start counts as the start; no number at all
        // cannot be placed.
        if (!std::isfinite(file->offset))
            throw unopened(source.name);
        const double offset = std::max(file->offset, 0.0);
        const qint32 id = composition.addTrack(source.type);
        const double length = std::min(std::max(project.duration - offset, 0.0), info->duration);
        const qint64 at = ticks(offset);
        const qint64 count = length > 0 ? ticks(length) : 0;
        if (count <= 0)
            continue;
        composition.insert(id, path, ticks(info->start), count, at);
        if (source.type == MediaType::audio) {
            audio->volumes.insert(id, source.field == &CaptureProject::microphone ? edits.microphoneVolume
                                                                                 : edits.systemVolume);
        } else {
            placed.insert(QLatin1String(source.name),
                          {id, info->naturalSize, info->preferredTransform, seconds(at), seconds(at + count)});
        }
    }
    if (!placed.contains(QStringLiteral("screen")))
        throw KelvError(QStringLiteral("This project has no screen recording."));
    const PlacedTrack screen = placed.value(QStringLiteral("screen"));
    const std::optional<PlacedTrack> camera =
        placed.contains(QStringLiteral("camera")) ? std::optional(placed.value(QStringLiteral("camera"))) : std::nullopt;

    const QSizeF canvas = edits.format.canvasSize(project.size());
    auto video = std::make_shared<VideoComposition>();
    video->renderSize = exportOptions ? exportOptions->outputSize(canvas) : preview ? previewSize(canvas) : canvas;
    video->frameRate = exportOptions ? VideoExportOptions::sanitizedFrameRate(exportOptions->frameRate) : 30;

    const Overlays overlays(project);

    // Segment boundaries: layout cues, where screen or camera material starts or ends, and
    // the edges of kept sections while click highlights are drawn.
    const qint64 d = composition.duration();
    QList<double> candidates = Timeline::layoutSegments(edits.cues, seconds(d));
    if (overlays.clicksShown)
        for (const KeptSegment& s : overlays.kept)
            candidates << s.start << s.end;
    candidates << screen.start << screen.end;
    if (camera)
        candidates << camera->start << camera->end;
    QList<qint64> boundaries{0, d};
    for (const double candidate : candidates) {
        const qint64 t = ticks(candidate);
        if (t > 0 && t < d)
            boundaries.append(t);
    }
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());

    const CueLookup cues(edits);
    QList<CompositionInstruction> plain;
    for (qsizetype i = 0; i + 1 < boundaries.size(); ++i) {
        const qint64 a = boundaries[i];
        const qint64 b = boundaries[i + 1];
        const double m = double(a + b) / (2.0 * compositionTimeScale);
        CameraLayout layout = cues.layout(m);
        if (!camera || m < camera->start - tolerance || m >= camera->end)
            layout = CameraLayout::screen;
        const CaptureGeometry::LayoutFrames frames = CaptureGeometry::layoutFrames(
            layout, int(cues.corner(m)), video->renderSize, edits.cameraSize);
        std::optional<VideoLayerInstruction> cameraLayer;
        if (frames.camera && camera)
            cameraLayer = ::layer(*camera, edits.mirrorCamera, framingFor(edits.cameraFraming, layout), *frames.camera);
        std::optional<VideoLayerInstruction> screenLayer;
        if (frames.screen && screen.start - tolerance <= m && m < screen.end)
            screenLayer = ::layer(screen, false, framingFor(edits.screenFraming, layout), *frames.screen);
        // The first layer is drawn on top.
        CompositionInstruction instruction{{a, b - a}, background(), {}};
        const auto& top = layout == CameraLayout::screenPip ? screenLayer : cameraLayer;
        const auto& under = layout == CameraLayout::screenPip ? cameraLayer : screenLayer;
        for (const auto* l : {&top, &under})
            if (*l)
                instruction.layers.append(**l);
        plain.append(instruction);
    }

    for (const CompositionInstruction& instruction : plain) {
        std::shared_ptr<ClickVideoInstruction> wrapped;
        if (overlays.custom) {
            const double middle = seconds(instruction.timeRange.start) + seconds(instruction.timeRange.duration) / 2;
            // The first section with start ≤ middle ≤ end: sections are apart, so at most one
            // other than where a section ends exactly where the next begins, and then the
            // earlier one counts.
            QList<RecordedClick> shown;
            const KeptSegment* section = overlays.sectionAt(middle);
            if (section && section != overlays.kept.constData() && std::prev(section)->end == middle)
                section = std::prev(section);
            if (section && middle <= section->end)
                shown = overlays.clicksBetween(section->start, section->end);
            wrapped = overlays.wrap(instruction, screen.id, shown, 0);
        }
        video->instructions.append({instruction, wrapped});
    }
    video->customCompositor = overlays.custom;

    auto asset = std::make_shared<Composition>(std::move(composition));
    if (!applyCuts)
        return {asset, video, audio};
    return cut(*asset, video, audio, plain, screen.id, overlays);
}

Task<VideoCompositionResult> VideoComposer::compose(MediaProbe& probe, CaptureProject project, QString folder,
                                                    bool applyCuts, std::optional<VideoExportOptions> exportOptions,
                                                    bool preview)
{
    auto work = [&probe, &project, &folder, applyCuts, &exportOptions, preview](std::stop_token stop) {
        return composeNow(probe, project, folder, applyCuts, exportOptions, preview, stop);
    };
    co_return co_await onStoppableWorker(work);
}

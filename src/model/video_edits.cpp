#include "model/video_edits.h"

#include "model/json_codec.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double splitMargin = 0.05;
constexpr double cueReplaceDistance = 0.1;

// Ascending, with NaN after every number so that sorting stays well-defined whatever the
// list holds.
bool earlier(double a, double b)
{
    return a < b || (!std::isnan(a) && std::isnan(b));
}

void sortByTime(QList<LayoutCue>& cues)
{
    std::stable_sort(cues.begin(), cues.end(),
                     [](const LayoutCue& a, const LayoutCue& b) { return earlier(a.time, b.time); });
}

// The cue in force at t: the last one at or before t in time order, if any.
std::optional<LayoutCue> cueAt(QList<LayoutCue> cues, double t)
{
    sortByTime(cues);
    for (auto it = cues.crbegin(); it != cues.crend(); ++it) {
        if (it->time <= t)
            return *it;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> VideoEdits::splitProblem(double t) const
{
    if (!std::isfinite(t))
        return QStringLiteral("Choose a position on the timeline.");
    if (!(start + splitMargin < t && t < end - splitMargin))
        return QStringLiteral("Move inside the yellow trim handles to split, or reset trim to edit the full recording.");
    for (const RemovedRange& range : removedRanges.value_or(QList<RemovedRange>())) {
        if (range.start <= t && t <= range.end)
            return QStringLiteral("This section is deleted. Restore deleted sections to edit it again.");
    }
    for (double point : splitPoints.value_or(QList<double>())) {
        if (std::abs(point - t) < splitMargin)
            return QStringLiteral("Already split here. Move the playhead to another point to split again.");
    }
    return std::nullopt;
}

bool VideoEdits::split(double t)
{
    if (splitProblem(t))
        return false;
    QList<double> points = splitPoints.value_or(QList<double>());
    points.append(t);
    std::sort(points.begin(), points.end(), earlier);
    points.erase(std::unique(points.begin(), points.end()), points.end());
    splitPoints = points;
    return true;
}

CameraLayout VideoEdits::layout(double t) const
{
    const std::optional<LayoutCue> cue = cueAt(cues, t);
    return cue ? cue->layout : CameraLayout(CameraLayout::screen);
}

qint64 VideoEdits::cameraCornerAt(double t) const
{
    const std::optional<LayoutCue> cue = cueAt(cues, t);
    return cue && cue->corner ? *cue->corner : cameraCorner;
}

void VideoEdits::setLayout(CameraLayout layout, std::optional<qint64> corner, double t)
{
    cues.removeIf([t](const LayoutCue& cue) { return std::abs(cue.time - t) < cueReplaceDistance; });
    cues.append(LayoutCue(t >= 0 ? t : 0, layout, corner));
    sortByTime(cues);
}

QJsonObject VideoEdits::toJson() const
{
    JsonWriter w;
    w.put("start", start);
    w.put("end", end);
    w.put("format", format);
    w.put("cues", cues);
    w.put("microphoneVolume", microphoneVolume);
    w.put("systemVolume", systemVolume);
    w.putOptional("cameraFraming", cameraFraming);
    w.putOptional("screenFraming", screenFraming);
    w.put("cameraSize", cameraSize);
    w.put("cameraCorner", cameraCorner);
    w.put("mirrorCamera", mirrorCamera);
    w.putOptional("removedRanges", removedRanges);
    w.putOptional("splitPoints", splitPoints);
    w.putOptional("exportOptions", exportOptions);
    w.putOptional("zoomMarkers", zoomMarkers);
    w.putOptional("captionStyle", captionStyle);
    w.putOptional("captions", captions);
    w.putOptional("captionsEnabled", captionsEnabled);
    w.putOptional("walkthrough", walkthrough);
    w.putOptional("clickEffects", clickEffects);
    return w.object();
}

VideoEdits VideoEdits::fromJson(const JsonReader& reader)
{
    VideoEdits edits;
    edits.start = reader.required<double>("start");
    edits.end = reader.required<double>("end");
    edits.format = reader.required<CaptureFormat>("format");
    edits.cues = reader.required<QList<LayoutCue>>("cues");
    edits.microphoneVolume = reader.required<float>("microphoneVolume");
    edits.systemVolume = reader.required<float>("systemVolume");
    edits.cameraFraming = reader.optional<QMap<QString, VideoFraming>>("cameraFraming");
    edits.screenFraming = reader.optional<QMap<QString, VideoFraming>>("screenFraming");
    edits.cameraSize = reader.required<double>("cameraSize");
    edits.cameraCorner = reader.required<qint64>("cameraCorner");
    edits.mirrorCamera = reader.required<bool>("mirrorCamera");
    edits.removedRanges = reader.optional<QList<RemovedRange>>("removedRanges");
    edits.splitPoints = reader.optional<QList<double>>("splitPoints");
    edits.exportOptions = reader.optional<VideoExportOptions>("exportOptions");
    edits.zoomMarkers = reader.optional<QList<ZoomMarker>>("zoomMarkers");
    edits.captionStyle = reader.optional<CaptionStyle>("captionStyle");
    edits.captions = reader.optional<QList<VideoCaption>>("captions");
    edits.captionsEnabled = reader.optional<bool>("captionsEnabled");
    edits.walkthrough = reader.optional<QList<WalkthroughCue>>("walkthrough");
    edits.clickEffects = reader.optional<ClickEffects>("clickEffects");
    return edits;
}

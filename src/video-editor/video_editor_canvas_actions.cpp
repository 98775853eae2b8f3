#include "video-editor/preview_player.h"
#include "video-editor/video_editor_state.h"

#include <algorithm>
#include <cmath>

namespace {

// A cue this close to the start holds the opening layout; removing it would leave the
// recording's first moments without a cue of their own.
constexpr double openingCueTime = 0.01;

QMap<QString, VideoFraming>& framingMap(VideoEdits& edits, bool camera)
{
    std::optional<QMap<QString, VideoFraming>>& map = camera ? edits.cameraFraming : edits.screenFraming;
    if (!map)
        map.emplace();
    return *map;
}

} // namespace

void VideoEditorState::setCanvasTab(const QString& tab)
{
    const bool known = tab == u"canvas" || tab == u"screen" || (tab == u"camera" && hasCamera());
    if (!known || tab == canvasTab_)
        return;
    canvasTab_ = tab;
    emit changed();
}

void VideoEditorState::setCanvasFormat(CaptureFormat format)
{
    if (project_.edits.format == format)
        return;
    project_.edits.format = format;
    commitAndRebuild();
}

void VideoEditorState::setLayoutAtPlayhead(CameraLayout layout)
{
    player_.pause();
    project_.edits.setLayout(layout, project_.edits.cameraCornerAt(time_), time_);
    commitAndRebuild();
}

void VideoEditorState::setCameraCorner(qint64 corner)
{
    if (corner < 0 || corner > 3)
        return;
    project_.edits.setLayout(project_.edits.layout(time_), corner, time_);
    commitAndRebuild();
}

void VideoEditorState::removeLayoutCue(const QUuid& id)
{
    const qsizetype removed = project_.edits.cues.removeIf(
        [&id](const LayoutCue& cue) { return cue.id == id && !(cue.time <= openingCueTime); });
    if (removed == 0)
        return;
    commitAndRebuild();
}

QString VideoEditorState::framingLayout() const
{
    return project_.edits.layout(time_).rawValue();
}

VideoFraming VideoEditorState::framing(bool camera, const QString& layout) const
{
    const std::optional<QMap<QString, VideoFraming>>& map =
        camera ? project_.edits.cameraFraming : project_.edits.screenFraming;
    return map ? map->value(layout, VideoFraming()) : VideoFraming();
}

void VideoEditorState::setFraming(const VideoFraming& framing, bool camera, const QString& layout)
{
    framingMap(project_.edits, camera).insert(layout, framing);
    emit changed();
}

void VideoEditorState::resetFraming()
{
    framingMap(project_.edits, canvasTab_ == u"camera").insert(framingLayout(), VideoFraming());
    commitAndRebuild();
}

void VideoEditorState::setCameraSize(double size)
{
    if (!std::isfinite(size))
        return;
    project_.edits.cameraSize = std::clamp(size, 0.15, 0.9);
    emit changed();
}

void VideoEditorState::setMirrorCamera(bool mirror)
{
    if (project_.edits.mirrorCamera == mirror)
        return;
    project_.edits.mirrorCamera = mirror;
    commitAndRebuild();
}


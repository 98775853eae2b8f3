#include "video-editor/video_editor_state.h"

#include "model/timeline.h"
#include "video-editor/preview_player.h"
#include "video-editor/video_editor_host.h"

#include <algorithm>
#include <cmath>

namespace {

// The canvas tools of the "video" tab need this much height beside the inspector.
constexpr double canvasFloor = 350;
constexpr double plainFloor = 180;

double clampedFraction(double fraction)
{
    if (std::isnan(fraction))
        return VideoEditorState::minimumFraction;
    return std::clamp(fraction, VideoEditorState::minimumFraction, VideoEditorState::maximumFraction);
}

} // namespace

const QList<VideoEditorState::Tab>& VideoEditorState::tabs()
{
    static const QList<Tab> all{
        {QStringLiteral("video"), QStringLiteral("Video"), QStringLiteral("rectangle.on.rectangle")},
        {QStringLiteral("walkthrough"), QStringLiteral("Walkthrough"), QStringLiteral("list.number")},
        {QStringLiteral("zoom"), QStringLiteral("Zoom"), QStringLiteral("plus.magnifyingglass")},
        {QStringLiteral("clicks"), QStringLiteral("Clicks"), QStringLiteral("cursorarrow.click")},
        {QStringLiteral("audio"), QStringLiteral("Audio"), QStringLiteral("waveform")},
        {QStringLiteral("captions"), QStringLiteral("Captions"), QStringLiteral("captions.bubble")},
        {QStringLiteral("notes"), QStringLiteral("AI notes"), QStringLiteral("sparkles")},
    };
    return all;
}

VideoEditorState::VideoEditorState(VideoEditorHost& host, PreviewPlayer& player, CaptureProject project,
                                   std::function<void(bool)> onPreviewExpanded, QObject* parent)
    : QObject(parent), host_(host), player_(player), project_(std::move(project)),
      onPreviewExpanded_(std::move(onPreviewExpanded)), previewFraction_(host.previewFraction())
{
}

void VideoEditorState::setProject(const CaptureProject& project)
{
    project_ = project;
    emit changed();
}

void VideoEditorState::appear()
{
    savedEdits_ = project_.edits;
    observing_ = true;
    observePlayer(true);
}

void VideoEditorState::disappear()
{
    if (expandedPreview_ && onPreviewExpanded_)
        onPreviewExpanded_(false);
    player_.pause();
    if (observing_) {
        observePlayer(false);
        observing_ = false;
    }
    commit();
}

void VideoEditorState::save()
{
    host_.saveProject(project_);
}

void VideoEditorState::commit()
{
    if (savedEdits_ && *savedEdits_ != project_.edits) {
        undoEdits_.append(*savedEdits_);
        if (undoEdits_.size() > maxUndo)
            undoEdits_.removeFirst();
        redoEdits_.clear();
    }
    savedEdits_ = project_.edits;
    save();
    emit changed();
}

void VideoEditorState::commitAndRebuild()
{
    commit();
    ++revision_;
    emit revisionChanged();
}

void VideoEditorState::restore(QList<VideoEdits>& from, QList<VideoEdits>& to)
{
    if (from.isEmpty())
        return;
    VideoEdits restored = from.takeLast();
    to.append(project_.edits);
    project_.edits = restored;
    savedEdits_ = std::move(restored);
    selectedSection_.reset();
    save();
    ++revision_;
    emit projectReplaced();
    emit revisionChanged();
    emit changed();
}

void VideoEditorState::undo()
{
    restore(undoEdits_, redoEdits_);
}

void VideoEditorState::redo()
{
    restore(redoEdits_, undoEdits_);
}

void VideoEditorState::seek(double seconds)
{
    // NaN fails the first test and lands on 0 too.
    double t = seconds >= 0 ? seconds : 0;
    const double duration = project_.duration >= 0 ? project_.duration : 0;
    if (t > duration)
        t = duration;
    time_ = t;
    player_.seek(t);
    emit timeChanged();
}

void VideoEditorState::pauseAndSeek(double seconds)
{
    player_.pause();
    seek(seconds);
}

void VideoEditorState::setSelectedSection(const std::optional<TimelineSection>& section)
{
    if (selectedSection_ == section)
        return;
    selectedSection_ = section;
    emit changed();
}

double VideoEditorState::keptDuration() const
{
    const QList<KeptSegment> kept = Timeline::keptSegments(project_.edits.removedRanges.value_or(QList<RemovedRange>{}),
                                                           project_.edits.start, project_.edits.end,
                                                           project_.duration);
    double total = 0;
    for (const KeptSegment& segment : kept)
        total += segment.end - segment.start;
    return total;
}

QString VideoEditorState::keptDurationText() const
{
    return Timeline::label(keptDuration()) + QStringLiteral(" to export");
}

void VideoEditorState::setName(const QString& name)
{
    if (project_.name == name)
        return;
    project_.name = name;
    emit changed();
}

void VideoEditorState::submitName()
{
    commit();
}

void VideoEditorState::applyTitle(const QString& title)
{
    project_.name = title;
    commit();
}

void VideoEditorState::closeEditor()
{
    host_.leaveEditor();
}

void VideoEditorState::selectTab(const QString& key)
{
    inspector_ = key;
    showInspector_ = true;
    placement_.reset();
    placingZoom_ = false;
    emit changed();
}

void VideoEditorState::selectInspector(const QString& key)
{
    inspector_ = key;
    showInspector_ = true;
    emit changed();
}

void VideoEditorState::toggleInspector()
{
    showInspector_ = !showInspector_;
    emit changed();
}

void VideoEditorState::toggleTimeline()
{
    showTimeline_ = !showTimeline_;
    emit changed();
}

void VideoEditorState::toggleExpandedPreview()
{
    setExpandedPreview(!expandedPreview_);
}

void VideoEditorState::setExpandedPreview(bool expanded)
{
    if (expandedPreview_ == expanded)
        return;
    expandedPreview_ = expanded;
    if (onPreviewExpanded_)
        onPreviewExpanded_(expanded);
    emit changed();
}

void VideoEditorState::leaveExpandedPreview()
{
    if (expandedPreview_)
        setExpandedPreview(false);
}

void VideoEditorState::setPlacement(const std::optional<QUuid>& id)
{
    placement_ = id;
    emit changed();
}

void VideoEditorState::setPlacingZoom(bool placing)
{
    placingZoom_ = placing;
    emit changed();
}

double VideoEditorState::previewHeight(double totalHeight) const
{
    const double floor = showInspector_ && inspector_ == u"video" ? canvasFloor : plainFloor;
    const double available = std::max(totalHeight - handleHeight, 0.0);
    const double share = clampedFraction(previewFraction_) * available;
    return std::min(std::max(std::min(available, floor), share), available);
}

void VideoEditorState::setPreviewFraction(double fraction)
{
    if (fraction == previewFraction_)
        return;
    previewFraction_ = fraction;
    host_.setPreviewFraction(fraction);
    emit changed();
}

void VideoEditorState::resizePreview(double translation, double totalHeight)
{
    if (!resizeStart_)
        resizeStart_ = previewHeight(totalHeight);
    double g = *resizeStart_ + translation;
    if (totalHeight - handleHeight >= 1)
        g /= totalHeight - handleHeight;
    setPreviewFraction(clampedFraction(g));
}

void VideoEditorState::endPreviewResize()
{
    resizeStart_.reset();
}

void VideoEditorState::adjustPreviewSize(bool increment)
{
    // A stored value that is no number steps from the smallest size.
    const double current = std::isfinite(previewFraction_) ? previewFraction_ : minimumFraction;
    setPreviewFraction(increment ? std::min(current + fractionStep, maximumFraction)
                                 : std::max(current - fractionStep, minimumFraction));
}

void VideoEditorState::resetPreviewSize()
{
    setPreviewFraction(defaultFraction);
}

QString VideoEditorState::previewSizeText() const
{
    const double shown = std::isfinite(previewFraction_) ? previewFraction_ : minimumFraction;
    return QString::number(static_cast<long long>(std::trunc(shown * 100))) + QStringLiteral(" percent");
}

void VideoEditorState::setLoading(bool loading)
{
    if (loading_ == loading)
        return;
    loading_ = loading;
    emit changed();
}

void VideoEditorState::setExporting(bool exporting)
{
    if (exporting_ == exporting)
        return;
    exporting_ = exporting;
    host_.setExporting(exporting);
    emit changed();
}

void VideoEditorState::setExportProgress(float progress)
{
    exportProgress_ = progress;
    emit changed();
}

void VideoEditorState::setExportURL(const QString& file)
{
    exportURL_ = file;
    emit changed();
}

void VideoEditorState::showExportSheet()
{
    setShowingExport(true);
}

void VideoEditorState::setShowingExport(bool showing)
{
    if (showingExport_ == showing)
        return;
    showingExport_ = showing;
    emit changed();
}

void VideoEditorState::cancelExport()
{
    emit exportCancelRequested();
}

void VideoEditorState::showExportInFileManager()
{
    if (exportURL_)
        host_.showInFileManager(*exportURL_);
}

void VideoEditorState::editStepGuide()
{
    if (!project_.guideBookmark || exporting_)
        return;
    player_.pause();
    commit();
    if (const std::optional<QString> problem = host_.openLinkedGuide(*project_.guideBookmark))
        host_.showError(*problem);
    else
        host_.showStepGuide();
}

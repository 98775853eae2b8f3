#pragma once

#include "model/capture_project.h"
#include "model/click_effects.h"
#include "model/recorded_click.h"
#include "platform/task.h"
#include "timeline/timeline_edits.h"
#include "widgets/value_binding.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class PreviewPlayer;
class VideoEditorHost;
struct VideoCompositionResult;

// The state of the editor for one recording: a working copy of its project, the undo and
// redo history of its edits (whole copies, at most 100), the playhead, the layout flags and
// the export state. Every finished change is committed and saved through the host at once.
// Main thread only; `changed` follows every change of state.
class VideoEditorState : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxUndo = 100;
    // The handle between preview and timeline takes this much of the height.
    static constexpr double handleHeight = 24;
    static constexpr double minimumFraction = 0.25;
    static constexpr double maximumFraction = 0.85;
    static constexpr double defaultFraction = 0.6;
    static constexpr double fractionStep = 0.05;

    // The inspector tabs, in their order.
    struct Tab {
        QString key;
        QString title;
        QString symbol;
    };
    static const QList<Tab>& tabs();

    // `onPreviewExpanded` tells the host when the preview fills the editor (true) and when
    // it no longer does (false).
    VideoEditorState(VideoEditorHost& host, PreviewPlayer& player, CaptureProject project,
                     std::function<void(bool)> onPreviewExpanded = {}, QObject* parent = nullptr);

    VideoEditorHost& host() const { return host_; }
    PreviewPlayer& player() const { return player_; }
    const CaptureProject& project() const { return project_; }
    // Writes the working copy without committing (the panels and the timeline commit when
    // their change is finished).
    void setProject(const CaptureProject& project);

    // The editor came on screen: the edits found become the base of the first undo step.
    void appear();
    // The editor left the screen for any reason: the host hears the preview is no longer
    // expanded, playback pauses, and an unsaved name or edit is written.
    void disappear();
    bool appeared() const { return observing_; }

    // Commits.
    void commit();
    void commitAndRebuild();
    void undo();
    void redo();
    bool canUndo() const { return !undoEdits_.isEmpty(); }
    bool canRedo() const { return !redoEdits_.isEmpty(); }
    const QList<VideoEdits>& undoEdits() const { return undoEdits_; }
    const QList<VideoEdits>& redoEdits() const { return redoEdits_; }
    const std::optional<VideoEdits>& savedEdits() const { return savedEdits_; }
    // Grows by one for each change that alters the picture; the preview rebuilds on it.
    int revision() const { return revision_; }

    // The playhead, held within the recording.
    double time() const { return time_; }
    void seek(double seconds);
    void pauseAndSeek(double seconds);
    const std::optional<TimelineSection>& selectedSection() const { return selectedSection_; }
    void setSelectedSection(const std::optional<TimelineSection>& section);

    // Seconds of video an export keeps, and their label above the timeline.
    double keptDuration() const;
    QString keptDurationText() const;

    // The name field: each keystroke renames, Return saves.
    void setName(const QString& name);
    void submitName();
    // A title drafted by the notes panel becomes the name, saved at once.
    void applyTitle(const QString& title);
    void closeEditor();

    // The inspector and the three shapes of the layout.
    const QString& inspector() const { return inspector_; }
    bool showInspector() const { return showInspector_; }
    bool showTimeline() const { return showTimeline_; }
    bool expandedPreview() const { return expandedPreview_; }
    // A tab of the tab bar: abandons a pending click-to-place in the preview.
    void selectTab(const QString& key);
    // A lane of the timeline asks for its panel; a pending placement stays.
    void selectInspector(const QString& key);
    void toggleInspector();
    void toggleTimeline();
    void toggleExpandedPreview();
    void setExpandedPreview(bool expanded);
    // Escape: leaves the expanded preview, and does nothing otherwise.
    void leaveExpandedPreview();

    // Click-to-place in the preview.
    const std::optional<QUuid>& placement() const { return placement_; }
    bool placingZoom() const { return placingZoom_; }
    void setPlacement(const std::optional<QUuid>& id);
    void setPlacingZoom(bool placing);

    // The preview's size over the timeline.
    double previewFraction() const { return previewFraction_; }
    double previewHeight(double totalHeight) const;
    void resizePreview(double translation, double totalHeight);
    void endPreviewResize();
    bool resizing() const { return resizeStart_.has_value(); }
    void adjustPreviewSize(bool increment);
    void resetPreviewSize();
    // "N percent" of the stored fraction.
    QString previewSizeText() const;

    // The preview build and the export.
    bool loading() const { return loading_; }
    void setLoading(bool loading);
    bool exporting() const { return exporting_; }
    void setExporting(bool exporting);
    float exportProgress() const { return exportProgress_; }
    void setExportProgress(float progress);
    const std::optional<QString>& exportURL() const { return exportURL_; }
    void setExportURL(const QString& file);
    bool showingExport() const { return showingExport_; }
    void showExportSheet();
    void setShowingExport(bool showing);
    // The Cancel button of a running export.
    void cancelExport();
    // Reveals the last exported file.
    void showExportInFileManager();

    // The step guide recorded with this recording.
    bool hasLinkedGuide() const { return project_.guideBookmark.has_value(); }
    void editStepGuide();

    // Playback
    // Builds the preview's composition of a project whose track files lie in a folder.
    using PreviewCompose = std::function<Task<VideoCompositionResult>(CaptureProject project, QString folder)>;
    ~VideoEditorState() override;
    // Replaces the composer the preview is built with (by default the video composer over
    // the host's media probe).
    void setPreviewCompose(PreviewCompose compose);
    bool isPlaying() const { return isPlaying_; }
    bool scrubbing() const { return scrubbing_; }
    bool playbackControlsVisible() const { return playbackControlsVisible_; }
    bool overPlaybackControls() const { return overPlaybackControls_; }
    int playbackActivity() const { return playbackActivity_; }
    // The controls show while paused, whatever the auto-hide says.
    bool playbackControlsShown() const { return playbackControlsVisible_ || !isPlaying_; }
    // The scrubber runs from 0 to this: the duration, at least 0.01.
    double scrubberEnd() const;
    Task<void> rebuildPreview();
    void handleItemStatus();
    void startTimeObserver();
    void handleTimeTick(double seconds);
    void togglePlayback();
    void skipBackward();
    void skipForward();
    void playerRateChanged(float rate);
    Task<void> hidePlaybackControlsLater();
    void controlsHoverChanged(bool inside);
    void previewHoverChanged();
    void scrubbingChanged(bool editing);
    // The scrubber was set to `seconds`.
    void scrub(double seconds);

signals:
    void changed();
    // The picture changed: the preview builds anew.
    void revisionChanged();
    // The project was replaced by undo or redo (the timeline shows it again).
    void projectReplaced();
    void timeChanged();
    void exportCancelRequested();

private:
    void save();
    void setPreviewFraction(double fraction);
    void restore(QList<VideoEdits>& from, QList<VideoEdits>& to);
    // Playback
    void startRebuild();
    void noteActivity();
    void observePlayer(bool observe);
    PreviewCompose compose_;
    Task<void> rebuild_;
    Task<void> autoHide_;
    bool isPlaying_ = false;
    bool scrubbing_ = false;
    bool playbackControlsVisible_ = true;
    bool overPlaybackControls_ = false;
    int playbackActivity_ = 0;

    VideoEditorHost& host_;
    PreviewPlayer& player_;
    CaptureProject project_;
    std::function<void(bool)> onPreviewExpanded_;

    QString inspector_ = QStringLiteral("video");
    std::optional<QUuid> placement_;
    bool placingZoom_ = false;
    bool showingExport_ = false;
    bool showInspector_ = true;
    bool showTimeline_ = true;
    bool expandedPreview_ = false;
    std::optional<double> resizeStart_;
    double previewFraction_ = defaultFraction;
    double time_ = 0;
    bool observing_ = false;
    int revision_ = 0;
    bool loading_ = true;
    bool exporting_ = false;
    float exportProgress_ = 0;
    std::optional<QString> exportURL_;
    std::optional<TimelineSection> selectedSection_;
    QList<VideoEdits> undoEdits_;
    QList<VideoEdits> redoEdits_;
    std::optional<VideoEdits> savedEdits_;

    // Inspector actions
public:
    // The next click in the preview sets the focus of a new zoom marker.
    void chooseZoomFocus();
    // The next click in the preview positions the walkthrough cue `id`; the playhead moves
    // into the cue first so that the preview shows it.
    void placeCue(const QUuid& id);
    void seekToClick(const RecordedClick& click);
    // Opens the click-note sheet for `click`, with an empty text.
    void beginClickNote(const RecordedClick& click);
    // A volume slider is held (true) or let go (false); letting go commits.
    void volumeEditingChanged(bool editing);
    // The edits' click effects, or the defaults while the project has none; a write stores
    // the whole value.
    ValueBinding<ClickEffects> clickEffectsBinding();
    void revealProjectFolder();
    // What the notes panel drafts from: the captions' texts in order, joined by spaces.
    QString notesSource() const;
    // The click a note is being written for, the sheet's text, and whether it is shown.
    const std::optional<RecordedClick>& pendingNote() const { return pendingNote_; }
    const QString& noteText() const { return noteText_; }
    void setNoteText(const QString& text);
    bool showingNote() const { return showingNote_; }
    void setShowingNote(bool showing);

    // Canvas and placement
public:
    // The canvas tools' sub-tab: "canvas", "screen" or "camera".
    const QString& canvasTab() const { return canvasTab_; }
    void setCanvasTab(const QString& tab);
    bool hasCamera() const { return project_.camera.has_value(); }
    void setCanvasFormat(CaptureFormat format);
    // A layout button: pauses, and the layout holds from the playhead on in the corner there.
    void setLayoutAtPlayhead(CameraLayout layout);
    // The corner from the playhead on, in the layout in force there.
    void setCameraCorner(qint64 corner);
    void removeLayoutCue(const QUuid& id);
    // The framing key of the canvas tools: the layout in force at the playhead.
    QString framingLayout() const;
    VideoFraming framing(bool camera, const QString& layout) const;
    // Writes without committing; the control commits when its change is finished.
    void setFraming(const VideoFraming& framing, bool camera, const QString& layout);
    // The framing of the shown tab's picture, for the layout at the playhead, back to default.
    void resetFraming();
    void setCameraSize(double size);
    void setMirrorCamera(bool mirror);
    // The note's text as it would be stored: trimmed, at most 160 characters.
    QString trimmedNoteText() const;
    bool canAddClickNote() const { return !trimmedNoteText().isEmpty(); }
    void addClickNote();
    // Click-to-place in the preview.
    void cancelPlacement();
    // The output canvas the preview shows, in pixels.
    QSizeF canvasSize() const;
    // A click at `location` in the preview whose picture fills `canvasRect`.
    void placeAtTap(QPointF location, const QRectF& canvasRect);
    // Why the last click placed nothing while the placement stays pending; empty otherwise.
    const QString& placementProblem() const { return placementProblem_; }

private:
    QString canvasTab_ = QStringLiteral("canvas");
    QString placementProblem_;


private:
    std::optional<RecordedClick> pendingNote_;
    QString noteText_;
    bool showingNote_ = false;
};

#include "video-editor/video_inspector_form_view.h"

#include "recognition/intelligence_notes_view.h"
#include "timeline/caption_controls_panel.h"
#include "timeline/click_effects_panel.h"
#include "timeline/walkthrough_panel.h"
#include "timeline/zoom_panel.h"
#include "video-editor/audio_volumes_view.h"
#include "video-editor/inspector_section_view.h"
#include "video-editor/recorded_clicks_view.h"
#include "video-editor/video_editor_host.h"
#include "video-editor/video_editor_state.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

ValueBinding<CaptureProject> projectOf(VideoEditorState& state)
{
    return {[&state] { return state.project(); }, [&state](const CaptureProject& p) { state.setProject(p); }};
}

// A panel of its own in the form: a section without a header.
void addPanel(QWidget* content, const QString& objectName, QWidget* panel)
{
    QFormLayout* rows = nullptr;
    QGroupBox* box = InspectorSection::make(objectName, QString(), rows, content);
    panel->setParent(box);
    rows->addRow(panel);
    content->layout()->addWidget(box);
}

} // namespace

VideoInspectorForm::VideoInspectorForm(const QString& key, VideoEditorState& state, VideoEditorHost& host,
                                       CaptionTranscriber& transcriber, QWidget* parent)
    : QScrollArea(parent), key_(key), state_(state)
{
    setObjectName(QStringLiteral("form-") + key);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("formContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(12);

    if (key == u"zoom")
        addZoomEntries(content);
    if (key == u"clicks")
        addClickEntries(content);
    if (key == u"walkthrough" || key == u"clicks")
        addWalkthrough(content, key == u"clicks");
    if (key == u"audio")
        addAudio(content);
    if (key == u"captions")
        addCaptions(content, host, transcriber);
    if (key == u"notes")
        addNotes(content, host);
    addProject(content);
    column->addStretch(1);
    setWidget(content);
    refresh();
}

void VideoInspectorForm::addZoomEntries(QWidget* content)
{
    QFormLayout* rows = nullptr;
    QGroupBox* box =
        InspectorSection::make(QStringLiteral("focusSection"), QStringLiteral("Focus attention"), rows, content);
    zoomFocus_ =
        InspectorSection::button(QStringLiteral("chooseZoomFocus"), QStringLiteral("Choose zoom focus in preview"), box);
    connect(zoomFocus_, &QToolButton::clicked, &state_, &VideoEditorState::chooseZoomFocus);
    rows->addRow(zoomFocus_);
    rows->addRow(
        InspectorSection::note(QStringLiteral("focusHint"),
                               QStringLiteral("Click the area to emphasize. Adjust the duration and strength below."),
                               true, box));
    content->layout()->addWidget(box);

    VideoEditorState* state = &state_;
    zoom_ = new ZoomControls(
        projectOf(state_), state_.time(), [state](double t) { state->pauseAndSeek(t); },
        [state] { state->commitAndRebuild(); });
    addPanel(content, QStringLiteral("zoomSection"), zoom_);
}

void VideoInspectorForm::addClickEntries(QWidget* content)
{
    QFormLayout* rows = nullptr;
    QGroupBox* box = InspectorSection::make(QStringLiteral("recordedClicksSection"), QStringLiteral("Recorded clicks"),
                                            rows, content);
    VideoEditorState* state = &state_;
    clickEffects_ = new ClickEffectsControls(
        state_.clickEffectsBinding(), [state] { state->commitAndRebuild(); }, box);
    rows->addRow(clickEffects_);
    clicks_ = new RecordedClicksView(state_, box);
    rows->addRow(clicks_);
    content->layout()->addWidget(box);
}

void VideoInspectorForm::addWalkthrough(QWidget* content, bool clicks)
{
    VideoEditorState* state = &state_;
    walkthrough_ = new WalkthroughControls(
        projectOf(state_), state_.time(), clicks, [state] { state->commitAndRebuild(); },
        [state](double t) { state->pauseAndSeek(t); }, [state](const WalkthroughCue& cue) { state->placeCue(cue.id); });
    addPanel(content, QStringLiteral("walkthroughSection"), walkthrough_);
}

void VideoInspectorForm::addAudio(QWidget* content)
{
    QFormLayout* rows = nullptr;
    QGroupBox* box = InspectorSection::make(QStringLiteral("audioSection"), QStringLiteral("Audio"), rows, content);
    audio_ = new AudioVolumesView(state_, box);
    rows->addRow(audio_);
    content->layout()->addWidget(box);
}

void VideoInspectorForm::addCaptions(QWidget* content, VideoEditorHost& host, CaptionTranscriber& transcriber)
{
    VideoEditorState* state = &state_;
    captions_ = new CaptionControls(
        projectOf(state_), host.projectFolder(state_.project()), transcriber, [state] { state->commitAndRebuild(); },
        [state](double t) { state->pauseAndSeek(t); });
    addPanel(content, QStringLiteral("captionsSection"), captions_);
}

void VideoInspectorForm::addNotes(QWidget* content, VideoEditorHost& host)
{
    const std::optional<TextToolServices> services = host.textTools();
    if (!services) {
        QFormLayout* rows = nullptr;
        QGroupBox* box = InspectorSection::make(QStringLiteral("notesSection"), QString(), rows, content);
        rows->addRow(InspectorSection::note(QStringLiteral("notesUnavailable"),
                                            QStringLiteral("Notes are not available in this version."), false, box));
        content->layout()->addWidget(box);
        return;
    }
    VideoEditorState* state = &state_;
    notes_ = new IntelligenceNotesView(*services, state_.notesSource(), true,
                                       [state](const QString& title) { state->applyTitle(title); });
    addPanel(content, QStringLiteral("notesSection"), notes_);
}

void VideoInspectorForm::addProject(QWidget* content)
{
    QFormLayout* rows = nullptr;
    QGroupBox* box = InspectorSection::make(QStringLiteral("projectSection"), QStringLiteral("Project"), rows, content);
    rows->addRow(InspectorSection::note(QStringLiteral("originalsNote"),
                                        QStringLiteral("Screen, camera, and audio originals are preserved."), true, box));
    QToolButton* reveal =
        InspectorSection::button(QStringLiteral("revealProject"), QStringLiteral("Show in File Manager"), box);
    connect(reveal, &QToolButton::clicked, &state_, &VideoEditorState::revealProjectFolder);
    rows->addRow(reveal);
    content->layout()->addWidget(box);
}

void VideoInspectorForm::refresh()
{
    if (zoom_)
        zoom_->refresh();
    if (clickEffects_)
        clickEffects_->refresh();
    if (clicks_)
        clicks_->refresh();
    if (walkthrough_)
        walkthrough_->refresh();
    if (audio_)
        audio_->refresh();
    if (captions_)
        captions_->refresh();
    if (notes_)
        notes_->setSource(state_.notesSource());
    setTime(state_.time());
}

void VideoInspectorForm::setTime(double time)
{
    // No zoom can start at or past the trim end.
    if (zoomFocus_)
        zoomFocus_->setEnabled(time < state_.project().edits.end);
    if (zoom_)
        zoom_->setTime(time);
    if (walkthrough_)
        walkthrough_->setTime(time);
}

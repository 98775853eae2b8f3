// The editor's actions behind the inspector's forms.
#include "video-editor/video_editor_state.h"

#include "timeline/click_effects_binding.h"
#include "video-editor/preview_player.h"
#include "video-editor/video_editor_host.h"

#include <QStringList>

#include <algorithm>

namespace {

// Far enough into a cue that the preview already draws it.
constexpr double cueLeadIn = 0.05;

} // namespace

void VideoEditorState::chooseZoomFocus()
{
    player_.pause();
    placingZoom_ = true;
    placement_.reset();
    placementProblem_.clear();
    emit changed();
}

void VideoEditorState::placeCue(const QUuid& id)
{
    player_.pause();
    const QList<WalkthroughCue> cues = project_.edits.walkthrough.value_or(QList<WalkthroughCue>{});
    const auto cue = std::find_if(cues.cbegin(), cues.cend(), [&id](const WalkthroughCue& c) { return c.id == id; });
    if (cue != cues.cend())
        seek(cue->start + cueLeadIn);
    // A cue gone meanwhile still gets its placement: the click then changes nothing.
    placement_ = id;
    placingZoom_ = false;
    placementProblem_.clear();
    emit changed();
}

void VideoEditorState::seekToClick(const RecordedClick& click)
{
    pauseAndSeek(click.time);
}

void VideoEditorState::beginClickNote(const RecordedClick& click)
{
    pendingNote_ = click;
    noteText_.clear();
    player_.pause();
    seek(click.time);
    showingNote_ = true;
    emit changed();
}

void VideoEditorState::volumeEditingChanged(bool editing)
{
    if (!editing)
        commitAndRebuild();
}

ValueBinding<ClickEffects> VideoEditorState::clickEffectsBinding()
{
    return ::clickEffectsBinding({[this] { return project_; }, [this](const CaptureProject& p) { setProject(p); }});
}

void VideoEditorState::revealProjectFolder()
{
    host_.showInFileManager(host_.projectFolder(project_));
}

QString VideoEditorState::notesSource() const
{
    QStringList texts;
    for (const VideoCaption& caption : project_.edits.captions.value_or(QList<VideoCaption>{}))
        texts.append(caption.text);
    return texts.join(u' ');
}

void VideoEditorState::setNoteText(const QString& text)
{
    if (noteText_ == text)
        return;
    noteText_ = text;
    emit changed();
}

void VideoEditorState::setShowingNote(bool showing)
{
    if (showingNote_ == showing)
        return;
    showingNote_ = showing;
    emit changed();
}

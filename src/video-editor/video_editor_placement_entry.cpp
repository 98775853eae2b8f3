#include "video-editor/preview_player.h"
#include "video-editor/video_editor_host.h"
#include "video-editor/video_editor_state.h"

#include <algorithm>

// The actions the inspector's buttons start: a click note, a zoom focus or a cue to place in
// the preview, and the project folder shown.

namespace {

// Seeking just inside a cue shows it in the preview.
constexpr double cueReveal = 0.05;

} // namespace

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

void VideoEditorState::beginClickNote(const RecordedClick& click)
{
    pendingNote_ = click;
    noteText_.clear();
    player_.pause();
    seek(click.time);
    showingNote_ = true;
    emit changed();
}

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
        seek(cue->start + cueReveal);
    placement_ = id;
    placingZoom_ = false;
    placementProblem_.clear();
    emit changed();
}

void VideoEditorState::revealProjectFolder()
{
    host_.showInFileManager(host_.projectFolder(project_));
}

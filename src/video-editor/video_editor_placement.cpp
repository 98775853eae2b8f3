#include "model/click_timeline.h"
#include "model/text_characters.h"
#include "video-editor/preview_player.h"
#include "video-editor/video_editor_state.h"

#include <algorithm>

namespace {

// How long a click note or a placed zoom lasts at most.
constexpr double placedLength = 3;
constexpr qsizetype noteLimit = 160;
// A note sits this far above its click, and never closer than the margin to the top.
constexpr double noteLift = 0.12;
constexpr double noteTopMargin = 0.08;

// The focus on one axis of the unzoomed frame for a click at `p` on a picture zoomed by `s`
// toward `focus`.
double unzoomed(double p, double focus, double s)
{
    const double offset = std::min(std::max(0.5 - focus * s, 1 - s), 0.0);
    return (p - offset) / s;
}

} // namespace

QString VideoEditorState::trimmedNoteText() const
{
    return TextCharacters::leading(noteText_.trimmed(), noteLimit);
}

void VideoEditorState::addClickNote()
{
    if (!pendingNote_)
        return;
    const double start = std::max(project_.edits.start, pendingNote_->time);
    const double end = std::min(start + placedLength, project_.edits.end);
    const QString text = trimmedNoteText();
    if (!(end > start) || text.isEmpty())
        return;
    WalkthroughCue note(start, end, text, false);
    note.x = pendingNote_->x;
    note.y = std::max(pendingNote_->y - noteLift, noteTopMargin);
    if (!project_.edits.walkthrough)
        project_.edits.walkthrough.emplace();
    project_.edits.walkthrough->append(note);

    showingNote_ = false;
    pendingNote_.reset();
    inspector_ = QStringLiteral("walkthrough");
    showInspector_ = true;
    seek(start);
    commitAndRebuild();
}

void VideoEditorState::cancelPlacement()
{
    placement_.reset();
    placingZoom_ = false;
    placementProblem_.clear();
    emit changed();
}

QSizeF VideoEditorState::canvasSize() const
{
    return project_.edits.format.canvasSize(project_.size());
}

void VideoEditorState::placeAtTap(QPointF location, const QRectF& canvasRect)
{
    if (!placingZoom_ && !placement_)
        return;
    const std::optional<QPointF> p = ClickTimeline::normalizedPoint(location, canvasRect);
    if (!p)
        return;
    if (placingZoom_) {
        // The zoom runs from the playhead for up to 3 s within the trim; none fits at or past
        // the trim end, and the placement waits for the playhead to move.
        const double start = std::max(project_.edits.start, time_);
        const double end = std::min(start + placedLength, project_.edits.end);
        if (!(end > start)) {
            placementProblem_ = QStringLiteral("Move the playhead before the trim end to place a zoom.");
            emit changed();
            return;
        }
        ZoomMarker marker(start, end);
        QPointF focus = *p;
        const QList<ZoomMarker> markers = project_.edits.zoomMarkers.value_or(QList<ZoomMarker>{});
        const auto active = std::find_if(markers.crbegin(), markers.crend(), [this](const ZoomMarker& m) {
            return m.start <= time_ && time_ < m.end;
        });
        if (active != markers.crend()) {
            // The click landed on a zoomed picture: map it back onto the whole frame.
            const double s = active->zoomFactor(time_);
            focus = QPointF(unzoomed(p->x(), active->x, s), unzoomed(p->y(), active->y, s));
        }
        marker.x = focus.x();
        marker.y = focus.y();
        if (!project_.edits.zoomMarkers)
            project_.edits.zoomMarkers.emplace();
        project_.edits.zoomMarkers->append(marker);
    } else if (project_.edits.walkthrough) {
        for (WalkthroughCue& cue : *project_.edits.walkthrough) {
            if (cue.id == *placement_) {
                cue.x = p->x();
                cue.y = p->y();
                break;
            }
        }
    }
    placingZoom_ = false;
    placement_.reset();
    placementProblem_.clear();
    commitAndRebuild();
}

#include "video-editor/layout_marker_menu.h"

#include "model/timeline.h"
#include "video-editor/video_editor_state.h"

#include <QMenu>

namespace LayoutMarkerMenu {

QString title(const VideoEditorState& state)
{
    return QStringLiteral("Layout markers (%1)").arg(state.project().edits.cues.size());
}

void fill(QMenu& menu, VideoEditorState& state)
{
    menu.clear();
    for (const LayoutCue& cue : state.project().edits.cues) {
        QMenu* sub = menu.addMenu(Timeline::label(cue.time) + QStringLiteral(" · ") + cue.layout.title());
        const double time = cue.time;
        const QUuid id = cue.id;
        sub->addAction(QStringLiteral("Go to marker"), &state, [&state, time] { state.pauseAndSeek(time); });
        // The opening cue holds the first layout and stays.
        if (cue.time > 0.01)
            sub->addAction(QStringLiteral("Remove marker"), &state, [&state, id] { state.removeLayoutCue(id); });
    }
}

} // namespace LayoutMarkerMenu

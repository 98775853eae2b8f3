#pragma once

#include <QString>

class QMenu;
class VideoEditorState;

// The "Layout markers (n)" menu: a submenu per cue in stored order with "Go to marker" and,
// past the very start, "Remove marker".
namespace LayoutMarkerMenu {

QString title(const VideoEditorState& state);
// Empties `menu` and fills it from the state's cues.
void fill(QMenu& menu, VideoEditorState& state);

} // namespace LayoutMarkerMenu

#pragma once

#include "display_pointer.h"
#include "support/event_wait.h"
#include "ui/main_window.h"
#include "video-editor/video_editor_view.h"

#include <QListView>
#include <QWindow>

// The main window's library page on the tests' display, driven as a user would.
namespace LibraryGridRoad {

// Shows `window` (bound, its library page chosen) and gives it the keys; false when it does not
// come up.
inline bool showFocused(MainWindow& window)
{
    window.show();
    return waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); }, 10000) &&
           DisplayPointer::xdotool({"windowfocus", "--sync", QString::number(window.winId())});
}

// Clicks the grid's first card with the pointer once the grid lists `captures`, and waits for
// the video editor it opens; nullptr when a step fails.
inline VideoEditorView* openFirstRecording(MainWindow& window, int captures = 1)
{
    auto* grid = window.findChild<QListView*>("captureGrid");
    if (!grid || !waitUntil([&] { return grid->model()->rowCount() == captures; }, 10000))
        return nullptr;
    const QRect card = grid->visualRect(grid->model()->index(0, 0));
    const auto editor = [&] { return qobject_cast<VideoEditorView*>(window.editorPage()); };
    if (!DisplayPointer::clickAt(grid->viewport()->mapToGlobal(card.center())) ||
        !waitUntil([&] { return editor() != nullptr; }, 15000))
        return nullptr;
    return editor();
}

} // namespace LibraryGridRoad

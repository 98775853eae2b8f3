#include "ui/shortcut_recorder.h"

ShortcutRecorder::ShortcutRecorder(const Shortcut& shown, std::function<void(bool)> listeningChange,
                                   std::function<void(const Shortcut&)> change, QWidget* parent)
    : ShortcutView(parent)
{
    shortcut = shown;
    onListeningChange = std::move(listeningChange);
    onChange = std::move(change);
}

void ShortcutRecorder::updateShortcut(const Shortcut& shown)
{
    shortcut = shown;
    update();
}

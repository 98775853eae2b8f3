#pragma once

#include <functional>

class QMenuBar;

// The application commands in the main window's menu bar: new screenshot and recording,
// Settings, Quit, help and feedback. Ctrl stands where other desktops use Command.
namespace AppCommands {

// What the commands do; an absent action does nothing.
struct Actions {
    std::function<void()> newScreenshot;
    std::function<void()> newRecording;
    std::function<void()> openSettings;
    std::function<void()> quit;
    std::function<void()> openHelp;
    // "Check for Updates…" is there when this is given.
    std::function<void()> checkForUpdates;
};

void install(QMenuBar& menuBar, const Actions& actions);

} // namespace AppCommands

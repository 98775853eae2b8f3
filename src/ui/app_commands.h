#pragma once

class AppControls;
class AppLifecycle;
class QMenuBar;
class QuelnoUpdater;

// The application commands in the main window's menu bar: new screenshot and recording,
// Settings, Quit, help and feedback. Ctrl stands where other desktops use Command.
namespace AppCommands {

// "Check for Updates…" is there when an updater is given.
void install(QMenuBar& menuBar, AppControls* model, AppLifecycle& lifecycle, QuelnoUpdater* updater = nullptr);

} // namespace AppCommands

#pragma once

class AppControls;
class AppLifecycle;
class QMenuBar;

// The application commands in the main window's menu bar: new screenshot and recording,
// Settings, Quit, help and feedback. Ctrl stands where other desktops use Command.
namespace AppCommands {

void install(QMenuBar& menuBar, AppControls* model, AppLifecycle& lifecycle);

} // namespace AppCommands

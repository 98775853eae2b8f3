#pragma once

class AppControls;
class AppLifecycle;
class QMenuBar;
class QuelnoUpdater;

// Fills the main window's menu bar with the application commands, run on `model` while it
// lives; Quit goes through the lifecycle's check. "Check for Updates…" is there when an
// updater is given.
void bindMenuBar(QMenuBar& menuBar, AppControls* model, AppLifecycle& lifecycle, QuelnoUpdater* updater = nullptr);

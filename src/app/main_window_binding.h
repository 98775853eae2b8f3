#pragma once

class AppModel;
class ContentState;
class MainWindow;

// Lets the main window show what the model publishes (the sidebar, the detail column, the
// notice banner, the alert queue) and installs it as the window the model presents. The
// window's own state lives as long as the window.
ContentState& bindMainWindow(AppModel& model, MainWindow& window);

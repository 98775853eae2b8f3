#pragma once

#include "app/model_editor_host.h"

class AppModel;
class ContentState;
class MainWindow;

// Lets the main window show what the model publishes (the sidebar, the detail column, the
// notice banner, the alert queue) and installs it as the window the model presents. The
// window's own state lives as long as the window. `editorServices` reach the screenshot
// editor page.
ContentState& bindMainWindow(AppModel& model, MainWindow& window, const EditorServices& editorServices = {});

#pragma once

#include "app/model_editor_host.h"

class AppModel;
class MainWindow;

// Lets the main window show what the model publishes (the unsaved screenshot, notices,
// errors) and installs it as the window the model presents.
// `editorServices` reach the screenshot editor page.
void bindMainWindow(AppModel& model, MainWindow& window, const EditorServices& editorServices = {});

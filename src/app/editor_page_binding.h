#pragma once

#include "app/model_editor_host.h"

class AppModel;
class MainWindow;

// Shows an editor as the main window's page: the screenshot editor for the screenshot waiting
// to be saved while it is being edited, otherwise the editor of the selected capture (the
// video editor for a recording). A new screenshot or another selection builds a fresh
// editor; Back (neither) removes it.
void bindEditorPage(AppModel& model, MainWindow& window, const EditorServices& services = {});

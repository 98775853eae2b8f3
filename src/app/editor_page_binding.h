#pragma once

#include "app/model_editor_host.h"

class AppModel;
class MainWindow;

// Shows the screenshot editor as the main window's page: for the screenshot waiting to be
// saved while it is being edited, otherwise for the selected screenshot. A new screenshot or
// another selection builds a fresh editor; Back (neither) removes it.
void bindEditorPage(AppModel& model, MainWindow& window, const EditorServices& services = {});

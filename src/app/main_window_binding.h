#pragma once

class AppModel;
class MainWindow;

// Lets the main window show what the model publishes (the unsaved screenshot, notices,
// errors) and installs it as the window the model presents.
void bindMainWindow(AppModel& model, MainWindow& window);

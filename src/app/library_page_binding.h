#pragma once

class AppModel;
class CaptureTextIndex;
class ContentState;
class FileManager;
class MainWindow;

// Puts the library page into the main window: it follows the window's page and search, opens
// a capture by selecting it, and shows the selected capture's card as current. `index` may be
// null (then only names are searched).
void bindLibraryPage(AppModel& model, MainWindow& window, ContentState& state, CaptureTextIndex* index,
                     FileManager& fileManager);

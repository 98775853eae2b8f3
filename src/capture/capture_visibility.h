#pragma once

#include "capture/app_window.h"
#include "platform/shareable_content.h"

class Defaults;

// Which of Kelvoran's own windows may appear in captures. With the setting
// "includeKelvoranInCaptures" off and the demonstration mode off, none may; with either on,
// titled normal windows (the main window, editors) may, floating panels never.
namespace CaptureVisibility {

// What the rules read about this process.
struct OwnProcess {
    qint64 processID = 0;
    QString bundleIdentifier; // empty: none
    QList<AppWindow> windows;
    bool includeSetting = false; // "includeKelvoranInCaptures"
    bool demoEnabled = false;
};

// This process as it is now.
OwnProcess current(const Defaults& defaults);

bool includesOwnWindows(const OwnProcess& own);
bool isCapturable(const AppWindow& window, bool including);
bool isOwnWindow(const ShareableWindow& window, const OwnProcess& own);
// May it be offered in the window list and captured on its own.
bool isAllowed(const ShareableWindow& window, const OwnProcess& own);
// The own windows a display capture keeps, in content order.
QList<ShareableWindow> exceptedWindows(const ShareableContent& content, const OwnProcess& own);
// The application entries a display capture leaves out. Throws KelvError when own windows
// are to be kept but this process is not among the entries.
QList<RunningApplication> excludedApplications(const ShareableContent& content, const OwnProcess& own);

} // namespace CaptureVisibility

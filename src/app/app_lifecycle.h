#pragma once

#include <QPointer>

#include <functional>

class AppControls;
class QSessionManager;

// The application's side of launching, reopening and quitting. Every way of quitting (the
// tray's "Quit Kelvoran", the menu bar's Quit, logging out) passes the termination check,
// which refuses while a capture or an export runs so it can be saved.
class AppLifecycle final {
public:
    // Set when the main window first activates the services; until then nothing runs that
    // could be lost, and the check never refuses.
    static QPointer<AppControls> model;

    // Starts the demonstration mode (it does nothing unless its hidden setting is on).
    static void finishLaunching();
    // True when quitting may go ahead now; otherwise reports why and shows the main window.
    static bool terminationReply();
    // Asks to quit; it happens only when the termination check agrees.
    static void requestQuit();
    // "Quit Kelvoran" of the tray menu: while recording it names the recording instead.
    static void quitFromMenu();
    // The launcher started Kelvoran again, or the tray icon was clicked.
    static void reopen();

    // Logging out asks before the session ends; a refusal cancels the logout.
    static void commitData(QSessionManager& manager);
    // SIGTERM: a running recording is stopped and saved first, then the application exits.
    static void stopThenQuit();

    static constexpr int stopTimeoutMs = 20000;
    // Ends the event loop; tests put a recorder of the request in its place.
    static std::function<void()> quitApplication;
};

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
    // Ends the program's event loops, whatever its windows answer; tests put a recorder of the
    // request in its place.
    using Quit = std::function<void()>;

    // Without a model nothing runs that could be lost, and the check never refuses.
    explicit AppLifecycle(AppControls* model, Quit quit = {});

    void setModel(AppControls* model) { model_ = model; }
    AppControls* model() const { return model_; }

    // Starts the demonstration mode (it does nothing unless its hidden setting is on).
    void finishLaunching();
    // True when quitting may go ahead now; otherwise reports why and shows the main window.
    bool terminationReply();
    // Asks to quit; it happens only when the termination check agrees.
    void requestQuit();
    // "Quit Kelvoran" of the tray menu: while recording it names the recording instead.
    void quitFromMenu();
    // The launcher started Kelvoran again, or the tray icon was clicked.
    void reopen();

    // Logging out asks before the session ends; a refusal cancels the logout.
    void commitData(QSessionManager& manager);
    // SIGTERM and SIGINT: a running recording is stopped and saved first, and a running
    // scrolling screenshot saved into the library; then the application exits.
    void stopThenQuit();

    static constexpr int stopTimeoutMs = 20000;

private:
    QPointer<AppControls> model_;
    Quit quit_;
};

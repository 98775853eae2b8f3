#pragma once

#include "model/camera_layout.h"

#include <QObject>
#include <QString>

#include <optional>

// The application model as the shell drives it: the tray menu, the menu bar, the global hot
// keys and the quit check read these values and call these operations, and nothing else.
// Keeping them to this list lets each be shown with any model, a test's included.
class AppControls : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool busy() const = 0;
    virtual bool recording() const = 0;
    virtual bool paused() const = 0;
    virtual bool exporting() const = 0;
    virtual double elapsed() const = 0;
    virtual int countdown() const = 0;
    virtual int scrollCount() const = 0;

    virtual void takeScreenshot(std::optional<QString> destination, bool repeatLast, bool scrolling) = 0;
    virtual void addScrollFrame() = 0;
    virtual void finishScrollingScreenshot() = 0;
    // The process is ending: the stitched page goes into the library whatever the
    // destination setting, since neither the editor nor the clipboard outlives the process.
    virtual void saveScrollingScreenshotBeforeQuit() = 0;
    virtual void startRecording() = 0;
    virtual void cancelRecordingSetup() = 0;
    virtual void stopRecording() = 0;
    virtual void togglePause() = 0;
    virtual void switchLayout(CameraLayout layout) = 0;

    virtual void showMainWindow() = 0;
    virtual void openSettings() = 0; // shows the main window, then the Settings sheet
    virtual void openHelp() = 0;     // shows the main window, then the Help sheet
    virtual void setError(const QString& error) = 0;

signals:
    // Any of the values above changed.
    void stateChanged();
};

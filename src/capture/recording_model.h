#pragma once

#include "model/camera_layout.h"

#include <QObject>

// What the recording overlay and its controls read from the application and ask of it. The
// application model implements it; tests use a fake.
class RecordingModel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool recording() const = 0;
    virtual bool paused() const = 0;
    virtual bool busy() const = 0;
    virtual int countdown() const = 0;
    virtual double elapsed() const = 0;

    virtual void togglePause() = 0;
    virtual void stopRecording() = 0;
    virtual void cancelRecordingSetup() = 0;
    virtual void switchLayout(CameraLayout layout) = 0;
    virtual void startVideoGuide() = 0;

signals:
    // Any of the values above changed.
    void stateChanged();
};

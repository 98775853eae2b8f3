#pragma once

#include "model/camera_layout.h"

#include <QImage>
#include <QObject>

class Defaults;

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
    virtual CameraLayout activeLayout() const = 0;

    // The live inputs: the latest camera picture (null while the camera starts) and the
    // levels from 0 to 1.
    virtual QImage cameraPreview() const = 0;
    virtual double microphoneLevel() const = 0;
    virtual double systemLevel() const = 0;

    // The user's settings, read again each time the controls redraw.
    virtual const Defaults& settings() const = 0;

    virtual void togglePause() = 0;
    virtual void stopRecording() = 0;
    virtual void cancelRecordingSetup() = 0;
    virtual void switchLayout(CameraLayout layout) = 0;
    virtual void startVideoGuide() = 0;

signals:
    // Any of the state values above changed.
    void stateChanged();
    // The camera picture or a level changed; they change many times a second.
    void inputsChanged();
};

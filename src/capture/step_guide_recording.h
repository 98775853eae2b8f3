#pragma once

#include <QObject>
#include <QString>

// The step guide recorded beside a video, as the recording controls see it: its progress,
// its problem and the three things the user can ask of it.
class StepGuideRecording : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool recording() const = 0;
    virtual bool paused() const = 0;
    virtual bool finishing() const = 0;
    // Clicks and typing waiting to be captured.
    virtual int pendingActions() const = 0;
    // A user-facing problem, empty when there is none.
    virtual QString problem() const = 0;
    virtual int stepCount() const = 0;

    virtual void addManualStep() = 0;
    virtual void togglePause() = 0;
    virtual void finishRecording() = 0;

signals:
    // Any of the values above changed.
    void changed();
};

#pragma once

#include "model/click_effects.h"
#include "model/recording_preset.h"
#include "platform/media_access.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Defaults;
class IntelligenceConsent;
class SessionState;
struct ShareableWindow;

// The state behind the capture page: the capture settings it reads and writes in the user
// defaults, the view state that starts afresh with each page, and the decisions the page
// takes from them. Every write goes straight to the defaults; `changed` tells the views.
class CapturePanel final : public QObject {
    Q_OBJECT
public:
    // Where the device lists come from: the listing of each kind and the system's choice.
    struct Devices {
        std::function<QList<CaptureDevice>(MediaType)> list;
        std::function<std::optional<CaptureDevice>(MediaType)> systemDefault;
    };

    // What the preview area shows.
    enum class Preview { liveLayout, latestScreenshot, targetCard };

    CapturePanel(Defaults& defaults, SessionState& session, Devices devices, QObject* parent = nullptr);

    SessionState& session() const { return session_; }

    // Settings.
    QString target() const;
    QString format() const;
    QString destination() const;
    bool microphone() const;
    bool camera() const;
    bool systemAudio() const;
    QString cameraDevice() const;
    QString microphoneDevice() const;
    QString recordingLayout() const;
    int recordingCorner() const;
    double recordingCameraSize() const;
    bool guideIntelligence() const;
    // The four click settings as one value; a stored style that names none reads as ripple.
    ClickEffects clickEffects() const;

    // Choosing "window" rereads the window list.
    void setTarget(const QString& value);
    void setFormat(const QString& value);
    void setDestination(const QString& value);
    void setMicrophone(bool value);
    void setCamera(bool value);
    void setSystemAudio(bool value);
    void setCameraDevice(const QString& value);
    void setMicrophoneDevice(const QString& value);
    void setRecordingLayout(const QString& value);
    void setRecordingCorner(int value);
    void setRecordingCameraSize(double value);
    // Goes through the application's consent, so its other switches follow.
    void setGuideIntelligence(bool value);
    // The consent every switch of the language-model setting shares; it must outlive the panel.
    void setConsent(IntelligenceConsent& consent);
    // Writes all four click settings.
    void setClickEffects(const ClickEffects& effects);

    // View state.
    QString mode() const { return mode_; }
    void setMode(const QString& value);
    QString recordingTab() const { return recordingTab_; }
    void setRecordingTab(const QString& value);
    const QList<CaptureDevice>& cameras() const { return cameras_; }
    const QList<CaptureDevice>& microphones() const { return microphones_; }

    // The overlay size in use: the stored one, or the format's own when none is stored.
    double effectiveCameraSize() const;
    bool showsShapePicker() const;
    bool showsOverlaySize() const;
    Preview preview() const;
    // The width over height of the live layout: the format's, 16:9 where it has none.
    double layoutAspectRatio() const;
    // The first item of the microphone picker.
    QString systemDefaultMicrophoneTitle() const;
    // The camera the effects help describes: the system's default for an empty id, else the
    // listed camera with that id, and none when it is not connected (no fallback).
    std::optional<CaptureDevice> effectsCamera() const;
    // The window picker's text for one window.
    static QString windowTitle(const ShareableWindow& window);

    // Presets: the settings as one preset, and a preset written back into them.
    RecordingPreset currentPreset() const;
    void applyPreset(const RecordingPreset& preset);

    // The idle preview follows this key while the page is shown.
    QString previewKey() const;
    bool idlePreviewWanted() const;
    // The idle preview's problem, while the page keeps that preview running: once the devices
    // are switched off (or the page leaves Recording mode) the problem no longer applies, and
    // the model keeps it only until a preview starts again.
    QString previewProblem() const;

    // The page came on screen: fresh device lists and the idle preview. Gone: preview stopped.
    void shown();
    void hidden();
    void refreshDevices();

    // The start button, and the scrolling screenshot of the side panel.
    void start();
    void startScrolling();

signals:
    void changed();
    void devicesChanged();
    // `previewProblem` may read differently; setting changes come through `changed`.
    void previewProblemChanged();

private:
    void settingChanged();
    void followPreviewKey();
    void sessionChanged();

    IntelligenceConsent* consent_ = nullptr;

    Defaults& defaults_;
    SessionState& session_;
    Devices devices_;
    QString mode_ = QStringLiteral("screenshot");
    QString recordingTab_ = QStringLiteral("audio");
    QList<CaptureDevice> cameras_;
    QList<CaptureDevice> microphones_;
    bool shown_ = false;
    QString previewKey_;
};

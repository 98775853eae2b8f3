#pragma once

#include "platform/shareable_content.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// What the views of ui/ show of the running session (a capture under way, the window list,
// the previews) and what they ask of it. A binding keeps the values in step with the
// application's model and supplies the requests; the views never reach that model.
// Every value set is announced, changed or not, as the model announces it.
class SessionState final : public QObject {
    Q_OBJECT
public:
    // The model's operations the views start; an absent one does nothing.
    struct Requests {
        std::function<void()> refreshWindows;
        std::function<void(std::optional<std::uint32_t>)> selectWindow;
        // A screenshot of the capture settings; `scrolling` starts a scrolling one.
        std::function<void(bool scrolling)> takeScreenshot;
        std::function<void()> addScrollFrame;
        std::function<void()> finishScrollingScreenshot;
        std::function<void()> startRecording;
        std::function<void()> togglePause;
        std::function<void()> stopRecording;
        std::function<void(bool continuing)> startStepGuideRecording;
        std::function<void()> editClipboardPreview;
        std::function<void(bool)> setVideoGuideEnabled;
        std::function<void(bool active)> restartIdlePreview;
        std::function<void(const QString&)> setNotice;
        std::function<void(const QString&)> setError;
        std::function<void(int)> setSettingsSection;
        std::function<void()> closeSettings;
        std::function<void()> clearSelection;
        std::function<void()> showRecovery;
    };

    explicit SessionState(QObject* parent = nullptr) : QObject(parent) {}

    void setRequests(Requests requests) { requests_ = std::move(requests); }
    const Requests& requests() const { return requests_; }

    bool busy() const { return busy_; }
    bool recording() const { return recording_; }
    bool paused() const { return paused_; }
    bool exporting() const { return exporting_; }
    int countdown() const { return countdown_; }
    int scrollCount() const { return scrollCount_; }
    const QList<ShareableWindow>& windows() const { return windows_; }
    std::optional<std::uint32_t> selectedWindowID() const { return selectedWindowID_; }
    const QImage& cameraPreview() const { return cameraPreview_; }
    const QString& previewProblem() const { return previewProblem_; }
    const QImage& clipboardPreview() const { return clipboardPreview_; }
    bool clipboardPreviewWasCopied() const { return clipboardPreviewWasCopied_; }
    bool videoGuideEnabled() const { return videoGuideEnabled_; }
    double microphoneLevel() const { return microphoneLevel_; }
    int settingsSection() const { return settingsSection_; }

    void setBusy(bool value);
    void setRecording(bool value);
    void setPaused(bool value);
    void setExporting(bool value);
    void setCountdown(int value);
    void setScrollCount(int value);
    void setWindows(const QList<ShareableWindow>& value);
    void setSelectedWindowID(std::optional<std::uint32_t> value);
    void setCameraPreview(const QImage& value);
    void setPreviewProblem(const QString& value);
    void setClipboardPreview(const QImage& value);
    void setClipboardPreviewWasCopied(bool value);
    void setVideoGuideEnabled(bool value);
    void setMicrophoneLevel(double value);
    void setSettingsSection(int value);

    // The requests, for the views.
    void refreshWindows() const;
    void selectWindow(std::optional<std::uint32_t> id) const;
    void takeScreenshot(bool scrolling) const;
    void addScrollFrame() const;
    void finishScrollingScreenshot() const;
    void startRecording() const;
    void togglePause() const;
    void stopRecording() const;
    void startStepGuideRecording(bool continuing) const;
    void editClipboardPreview() const;
    void requestVideoGuide(bool enabled) const;
    void restartIdlePreview(bool active) const;
    void showNotice(const QString& text) const;
    void showError(const QString& text) const;
    void chooseSettingsSection(int section) const;
    void closeSettings() const;
    void clearSelection() const;
    void showRecovery() const;

signals:
    void busyChanged();
    void recordingChanged();
    void pausedChanged();
    void exportingChanged();
    void countdownChanged();
    void scrollCountChanged();
    void windowsChanged();
    void selectedWindowIDChanged();
    void cameraPreviewChanged();
    void previewProblemChanged();
    void clipboardPreviewChanged();
    void clipboardPreviewWasCopiedChanged();
    void videoGuideEnabledChanged();
    void microphoneLevelChanged();
    void settingsSectionChanged();

private:
    Requests requests_;
    bool busy_ = false;
    bool recording_ = false;
    bool paused_ = false;
    bool exporting_ = false;
    int countdown_ = 0;
    int scrollCount_ = 0;
    QList<ShareableWindow> windows_;
    std::optional<std::uint32_t> selectedWindowID_;
    QImage cameraPreview_;
    QString previewProblem_;
    QImage clipboardPreview_;
    bool clipboardPreviewWasCopied_ = true;
    bool videoGuideEnabled_ = false;
    double microphoneLevel_ = 0;
    int settingsSection_ = 0;
};

#pragma once

#include "app/app_controls.h"
#include "capture/capture_region.h"
#include "platform/shareable_content.h"
#include "model/camera_layout.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class CaptureService;
class Defaults;
class GuideActions;
class Library;
class RecordingActions;
class ScreenshotFlow;

// The single observable model and controller of the application. It lives on the main
// thread for the whole process; views read its properties and call its operations, and
// every flow reports through `error` (failures) and `notice` (successes).
//
// Absent values: `error`, `notice` and `previewProblem` use a null QString, `selection` a
// null QUuid, `clipboardPreview` and `cameraPreview` a null QImage.
class AppModel final : public AppControls {
    Q_OBJECT
    Q_PROPERTY(bool showStepGuide READ showStepGuide WRITE setShowStepGuide NOTIFY showStepGuideChanged)
    Q_PROPERTY(bool videoGuideEnabled READ videoGuideEnabled WRITE setVideoGuideEnabled NOTIFY videoGuideEnabledChanged)
    Q_PROPERTY(QUuid selection READ selection WRITE setSelection NOTIFY selectionChanged)
    Q_PROPERTY(QImage clipboardPreview READ clipboardPreview NOTIFY clipboardPreviewChanged)
    Q_PROPERTY(QUuid clipboardPreviewID READ clipboardPreviewID NOTIFY clipboardPreviewIDChanged)
    Q_PROPERTY(bool clipboardPreviewWasCopied READ clipboardPreviewWasCopied WRITE setClipboardPreviewWasCopied NOTIFY
                   clipboardPreviewWasCopiedChanged)
    Q_PROPERTY(bool editingClipboardPreview READ editingClipboardPreview WRITE setEditingClipboardPreview NOTIFY
                   editingClipboardPreviewChanged)
    Q_PROPERTY(bool busy READ busy WRITE setBusy NOTIFY busyChanged)
    Q_PROPERTY(bool recording READ recording WRITE setRecording NOTIFY recordingChanged)
    Q_PROPERTY(bool exporting READ exporting WRITE setExporting NOTIFY exportingChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(double elapsed READ elapsed WRITE setElapsed NOTIFY elapsedChanged)
    Q_PROPERTY(QImage cameraPreview READ cameraPreview WRITE setCameraPreview NOTIFY cameraPreviewChanged)
    Q_PROPERTY(double microphoneLevel READ microphoneLevel WRITE setMicrophoneLevel NOTIFY microphoneLevelChanged)
    Q_PROPERTY(double systemLevel READ systemLevel WRITE setSystemLevel NOTIFY systemLevelChanged)
    Q_PROPERTY(QString previewProblem READ previewProblem WRITE setPreviewProblem NOTIFY previewProblemChanged)
    Q_PROPERTY(int countdown READ countdown WRITE setCountdown NOTIFY countdownChanged)
    Q_PROPERTY(QString error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(QString notice READ notice WRITE setNotice NOTIFY noticeChanged)
    Q_PROPERTY(QString activeLayout READ activeLayoutName NOTIFY activeLayoutChanged)
    Q_PROPERTY(bool showSettings READ showSettings WRITE setShowSettings NOTIFY showSettingsChanged)
    Q_PROPERTY(int settingsSection READ settingsSection WRITE setSettingsSection NOTIFY settingsSectionChanged)
    Q_PROPERTY(bool showHelp READ showHelp WRITE setShowHelp NOTIFY showHelpChanged)
    Q_PROPERTY(bool showRecovery READ showRecovery WRITE setShowRecovery NOTIFY showRecoveryChanged)
    Q_PROPERTY(QVariant selectedWindowID READ selectedWindowIDValue NOTIFY selectedWindowIDChanged)
    Q_PROPERTY(int scrollCount READ scrollCount NOTIFY scrollCountChanged)

public:
    // The services the model drives. `capture` and `library` must outlive the model; the
    // later flows may be absent, and their actions then report that they are not available.
    struct Services {
        Library* library = nullptr;
        CaptureService* capture = nullptr;
        RecordingActions* recording = nullptr;
        GuideActions* guides = nullptr;
    };

    AppModel(Defaults& defaults, Services services, QObject* parent = nullptr);
    ~AppModel() override;

    Defaults& defaults() const { return defaults_; }
    // The recording flow is built beside the model, so it is attached once both exist.
    void setRecordingActions(RecordingActions* actions) { services_.recording = actions; }
    void setGuideActions(GuideActions* actions) { services_.guides = actions; }
    Library& library() const { return *services_.library; }
    // The screenshot and scrolling-screenshot flows.
    ScreenshotFlow& screenshots() const { return *screenshots_; }

    // Published values.
    bool showStepGuide() const { return showStepGuide_; }
    bool videoGuideEnabled() const { return videoGuideEnabled_; }
    QUuid selection() const { return selection_; }
    QImage clipboardPreview() const { return clipboardPreview_; }
    QUuid clipboardPreviewID() const { return clipboardPreviewID_; }
    bool clipboardPreviewWasCopied() const { return clipboardPreviewWasCopied_; }
    bool editingClipboardPreview() const { return editingClipboardPreview_; }
    bool busy() const override { return busy_; }
    bool recording() const override { return recording_; }
    bool exporting() const override { return exporting_; }
    bool paused() const override { return paused_; }
    double elapsed() const override { return elapsed_; }
    QImage cameraPreview() const { return cameraPreview_; }
    double microphoneLevel() const { return microphoneLevel_; }
    double systemLevel() const { return systemLevel_; }
    QString previewProblem() const { return previewProblem_; }
    int countdown() const override { return countdown_; }
    QString error() const { return error_; }
    QString notice() const { return notice_; }
    CameraLayout activeLayout() const { return activeLayout_; }
    QString activeLayoutName() const { return activeLayout_.rawValue(); }
    bool showSettings() const { return showSettings_; }
    int settingsSection() const { return settingsSection_; }
    bool showHelp() const { return showHelp_; }
    bool showRecovery() const { return showRecovery_; }
    const QList<ShareableWindow>& windows() const { return windows_; }
    std::optional<std::uint32_t> selectedWindowID() const { return selectedWindowID_; }
    QVariant selectedWindowIDValue() const;
    int scrollCount() const override { return scrollCount_; }

    void setShowStepGuide(bool value);
    void setVideoGuideEnabled(bool value);
    void setSelection(const QUuid& value);
    void setClipboardPreviewWasCopied(bool value);
    void setEditingClipboardPreview(bool value);
    void setBusy(bool value);
    void setRecording(bool value);
    void setExporting(bool value);
    void setPaused(bool value);
    void setElapsed(double value);
    void setCameraPreview(const QImage& value);
    void setMicrophoneLevel(double value);
    void setSystemLevel(double value);
    void setPreviewProblem(const QString& value);
    void setCountdown(int value);
    void setError(const QString& value) override;
    void setNotice(const QString& value);
    void setActiveLayout(CameraLayout value);
    void setShowSettings(bool value);
    void setSettingsSection(int value);
    void setShowHelp(bool value);
    void setShowRecovery(bool value);
    void setSelectedWindowID(std::optional<std::uint32_t> value);
    void setScrollCount(int value);

    bool didPresentStartupSetup = false;

    // Reporting.
    // A refused permission becomes a notice with its settings opened by `openSettings`
    // (by default the capture engine's); anything else becomes `error`.
    using SettingsOpener = std::function<bool(const std::exception&)>;
    void present(const std::exception& error, const SettingsOpener& openSettings = {});
    void present(std::exception_ptr error);
    void showMainWindow() override;
    void openSettings() override;
    void openHelp() override;
    void showClipboardPreview(const QImage& image);
    bool copyImage(const QImage& image);
    // Runs `work`; a failure becomes `error` (no settings pane, no window raised) and false.
    bool attempt(const std::function<void()>& work);

    void refreshWindows();
    // The main window is on screen: the first time, `servicesActivated` asks for the
    // services that need it (the global hot keys).
    void activateServices();
    bool isIdle() const;

    // Screenshots. An absent destination means the `destination` setting.
    void takeScreenshot(std::optional<QString> destination = {}, bool repeatLast = false, bool scrolling = false) override;
    void addScrollFrame() override;
    void finishScrollingScreenshot() override;
    void saveScrollingScreenshotBeforeQuit() override;

    // The later flows, or an error saying they are not available yet.
    void startRecording() override;
    void cancelRecordingSetup() override;
    void stopRecording() override;
    void togglePause() override;
    void switchLayout(CameraLayout layout) override;
    // The camera and microphone preview of the capture page; nothing without the recording flow.
    void restartIdlePreview(bool active);
    void startStepGuideRecording(bool continuing);
    void startVideoGuide();

    // A kelvoran: URL or a recording package path, as the user or another program gave it.
    void handleURL(const QString& text);

signals:
    void showStepGuideChanged();
    void videoGuideEnabledChanged();
    void selectionChanged();
    void clipboardPreviewChanged();
    void clipboardPreviewIDChanged();
    void clipboardPreviewWasCopiedChanged();
    void editingClipboardPreviewChanged();
    void busyChanged();
    void recordingChanged();
    void exportingChanged();
    void pausedChanged();
    void elapsedChanged();
    void cameraPreviewChanged();
    void microphoneLevelChanged();
    void systemLevelChanged();
    void previewProblemChanged();
    void countdownChanged();
    void errorChanged();
    void noticeChanged();
    void activeLayoutChanged();
    void showSettingsChanged();
    void settingsSectionChanged();
    void showHelpChanged();
    void showRecoveryChanged();
    void windowsChanged();
    void selectedWindowIDChanged();
    void scrollCountChanged();
    // Opens or raises the main window; nothing happens without one.
    void mainWindowRequested();
    // The first activateServices().
    void servicesActivated();

private:
    // A screenshot asked for by a link while another one was being taken.
    struct PendingCapture {
        std::optional<QString> destination;
        bool repeatLast = false;
        bool scrolling = false;
    };
    // Links may ask for screenshots faster than they are taken: at most this many wait.
    static constexpr qsizetype maxPendingCaptures = 32;

    void importRecordingPackage(const QString& path);
    void runLayoutAction(const std::optional<QString>& mode);
    void takeScreenshotWhenFree(PendingCapture capture);
    void takePendingCapture();
    void reportUnavailable(const QString& what);

    Defaults& defaults_;
    Services services_;
    std::unique_ptr<Library> ownLibrary_;

    bool showStepGuide_ = false;
    bool videoGuideEnabled_ = false;
    QUuid selection_;
    QImage clipboardPreview_;
    QUuid clipboardPreviewID_ = QUuid::createUuid();
    bool clipboardPreviewWasCopied_ = true;
    bool editingClipboardPreview_ = false;
    bool busy_ = false;
    bool recording_ = false;
    bool exporting_ = false;
    bool paused_ = false;
    double elapsed_ = 0;
    QImage cameraPreview_;
    double microphoneLevel_ = 0;
    double systemLevel_ = 0;
    QString previewProblem_;
    int countdown_ = 0;
    QString error_;
    QString notice_;
    CameraLayout activeLayout_ = CameraLayout::screen;
    bool showSettings_ = false;
    int settingsSection_ = 0;
    bool showHelp_ = false;
    bool showRecovery_ = false;
    QList<ShareableWindow> windows_;
    std::optional<std::uint32_t> selectedWindowID_;
    int scrollCount_ = 0;
    QList<PendingCapture> pendingCaptures_;

    bool servicesActivated_ = false;
    std::unique_ptr<ScreenshotFlow> screenshots_;
};

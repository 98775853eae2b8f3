#include "app/app_model.h"

#include "app/guide_actions.h"
#include "app/recording_actions.h"
#include "app/screenshot_flow.h"
#include "capture/capture_permission.h"
#include "capture/capture_service.h"
#include "capture/capture_visibility.h"
#include "library/library.h"
#include "library/screenshot_clipboard.h"
#include "model/kelv_error.h"
#include "platform/defaults.h"
#include "ui/settings_keys.h"

#include <algorithm>

namespace {

template <typename T, typename Signal>
void assign(AppModel* model, T& field, const T& value, Signal changed)
{
    if (field == value)
        return;
    field = value;
    emit(model->*changed)();
}

// A null and an empty text are both "absent" to readers, but a change between them is not
// worth a signal; a change of text is.
void assignText(AppModel* model, QString& field, const QString& value, void (AppModel::*changed)())
{
    if (field.isNull() == value.isNull() && field == value)
        return;
    field = value;
    emit(model->*changed)();
}

} // namespace

AppModel::AppModel(Defaults& defaults, Services services, QObject* parent)
    : AppControls(parent), defaults_(defaults), services_(std::move(services))
{
    if (!services_.library) {
        ownLibrary_ = std::make_unique<Library>(std::nullopt, defaults_);
        services_.library = ownLibrary_.get();
    }
    screenshots_ = std::make_unique<ScreenshotFlow>(*this, *services_.capture);
    // The shell follows these through one signal.
    for (auto changed :
         {&AppModel::busyChanged, &AppModel::recordingChanged, &AppModel::pausedChanged, &AppModel::exportingChanged,
          &AppModel::elapsedChanged, &AppModel::countdownChanged, &AppModel::scrollCountChanged})
        connect(this, changed, this, &AppControls::stateChanged);
    defaults_.registerDefaults(SettingsKeys::registeredDefaults());
}

AppModel::~AppModel() = default;

QVariant AppModel::selectedWindowIDValue() const
{
    return selectedWindowID_ ? QVariant::fromValue(*selectedWindowID_) : QVariant();
}

void AppModel::setShowStepGuide(bool v)
{
    assign(this, showStepGuide_, v, &AppModel::showStepGuideChanged);
}
void AppModel::setVideoGuideEnabled(bool v)
{
    assign(this, videoGuideEnabled_, v, &AppModel::videoGuideEnabledChanged);
}
void AppModel::setSelection(const QUuid& v)
{
    assign(this, selection_, v, &AppModel::selectionChanged);
}
void AppModel::setClipboardPreviewWasCopied(bool v)
{
    assign(this, clipboardPreviewWasCopied_, v, &AppModel::clipboardPreviewWasCopiedChanged);
}
void AppModel::setEditingClipboardPreview(bool v)
{
    assign(this, editingClipboardPreview_, v, &AppModel::editingClipboardPreviewChanged);
}
void AppModel::setBusy(bool v)
{
    assign(this, busy_, v, &AppModel::busyChanged);
}
void AppModel::setRecording(bool v)
{
    assign(this, recording_, v, &AppModel::recordingChanged);
}
void AppModel::setExporting(bool v)
{
    assign(this, exporting_, v, &AppModel::exportingChanged);
}
void AppModel::setPaused(bool v)
{
    assign(this, paused_, v, &AppModel::pausedChanged);
}
void AppModel::setElapsed(double v)
{
    assign(this, elapsed_, v, &AppModel::elapsedChanged);
}
void AppModel::setCameraPreview(const QImage& v)
{
    cameraPreview_ = v;
    emit cameraPreviewChanged();
}
void AppModel::setMicrophoneLevel(double v)
{
    assign(this, microphoneLevel_, v, &AppModel::microphoneLevelChanged);
}
void AppModel::setSystemLevel(double v)
{
    assign(this, systemLevel_, v, &AppModel::systemLevelChanged);
}
void AppModel::setPreviewProblem(const QString& v)
{
    assignText(this, previewProblem_, v, &AppModel::previewProblemChanged);
}
void AppModel::setCountdown(int v)
{
    assign(this, countdown_, v, &AppModel::countdownChanged);
}
void AppModel::setError(const QString& v)
{
    assignText(this, error_, v, &AppModel::errorChanged);
}
void AppModel::setNotice(const QString& v)
{
    assignText(this, notice_, v, &AppModel::noticeChanged);
}
void AppModel::setActiveLayout(CameraLayout v)
{
    assign(this, activeLayout_, v, &AppModel::activeLayoutChanged);
}
void AppModel::setShowSettings(bool v)
{
    assign(this, showSettings_, v, &AppModel::showSettingsChanged);
}
void AppModel::setSettingsSection(int v)
{
    assign(this, settingsSection_, v, &AppModel::settingsSectionChanged);
}
void AppModel::setShowHelp(bool v)
{
    assign(this, showHelp_, v, &AppModel::showHelpChanged);
}
void AppModel::setShowRecovery(bool v)
{
    assign(this, showRecovery_, v, &AppModel::showRecoveryChanged);
}
void AppModel::setSelectedWindowID(std::optional<std::uint32_t> v)
{
    assign(this, selectedWindowID_, v, &AppModel::selectedWindowIDChanged);
}
void AppModel::setScrollCount(int v)
{
    assign(this, scrollCount_, v, &AppModel::scrollCountChanged);
}

void AppModel::present(const std::exception& error, const SettingsOpener& openSettings)
{
    if (const auto* permission = dynamic_cast<const CapturePermission*>(&error)) {
        const QString sentence = permission->errorDescription();
        setError({});
        setNotice(sentence);
        screenshots_->ownWindows().restore();
        const bool opened = openSettings ? openSettings(error) : permission->openSystemSettings();
        if (opened)
            return;
        setError(QStringLiteral("The system settings could not be opened. ") + sentence);
    } else if (const auto* kelv = dynamic_cast<const KelvError*>(&error)) {
        setError(kelv->message());
    } else {
        setError(QString::fromUtf8(error.what()));
    }
    showMainWindow();
}

void AppModel::present(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        present(e);
    } catch (...) {
        present(KelvError(QStringLiteral("Something went wrong. Try again.")));
    }
}

void AppModel::showMainWindow()
{
    // Presenting the window also activates it; without a window there is nothing to bring forward.
    emit mainWindowRequested();
}

void AppModel::openSettings()
{
    showMainWindow();
    setShowSettings(true);
}

void AppModel::openHelp()
{
    showMainWindow();
    setShowHelp(true);
}

void AppModel::showClipboardPreview(const QImage& image)
{
    setClipboardPreviewWasCopied(true);
    setEditingClipboardPreview(false);
    clipboardPreviewID_ = QUuid::createUuid();
    emit clipboardPreviewIDChanged();
    clipboardPreview_ = image;
    emit clipboardPreviewChanged();
    setSelection({});
    showMainWindow();
}

bool AppModel::copyImage(const QImage& image)
{
    return attempt([&] { ScreenshotClipboard::copy(image); });
}

bool AppModel::attempt(const std::function<void()>& work)
{
    try {
        work();
        return true;
    } catch (const KelvError& e) {
        setError(e.message());
    } catch (const std::exception& e) {
        setError(QString::fromUtf8(e.what()));
    }
    return false;
}

void AppModel::refreshWindows()
{
    ShareableContent content;
    try {
        content = services_.capture->shareableContent();
    } catch (...) {
        present(std::current_exception());
        return;
    }
    const CaptureVisibility::OwnProcess own = services_.capture->ownProcess();
    // Sorted by pointer: moving the records themselves trips a false GCC 12 warning on
    // their std::optional member.
    QList<const ShareableWindow*> candidates;
    for (const ShareableWindow& window : std::as_const(content.windows)) {
        if (CaptureVisibility::isAllowed(window, own) && window.frame.width() > 80 && !window.title.isEmpty())
            candidates.append(&window);
    }
    // Plain code-point order; equal titles keep their order.
    std::stable_sort(candidates.begin(), candidates.end(), [](const ShareableWindow* a, const ShareableWindow* b) {
        return QString::compare(a->title, b->title, Qt::CaseSensitive) < 0;
    });
    QList<ShareableWindow> listed;
    for (const ShareableWindow* window : std::as_const(candidates))
        listed.append(*window);
    windows_ = listed;
    emit windowsChanged();
    const bool stillListed = selectedWindowID_ && std::any_of(listed.begin(), listed.end(), [this](const auto& w) {
                                 return w.windowID == *selectedWindowID_;
                             });
    if (!stillListed)
        setSelectedWindowID(listed.isEmpty() ? std::nullopt : std::optional(listed.first().windowID));
}

void AppModel::activateServices()
{
    if (servicesActivated_)
        return;
    servicesActivated_ = true;
    emit servicesActivated();
}

bool AppModel::isIdle() const
{
    // The recording set-up and overlay belong to the recording flow, which reports them
    // through `busy` and `recording` until it is in place.
    return !busy_ && !recording_ && !exporting_ && countdown_ == 0 && scrollCount_ == 0 && !showSettings_ && !showHelp_
           && !showRecovery_ && error_.isNull();
}

void AppModel::reportUnavailable(const QString& what)
{
    setError(what + QStringLiteral(" is not available yet in this version of Kelvoran."));
}

void AppModel::startRecording()
{
    if (services_.recording)
        services_.recording->startRecording();
    else
        reportUnavailable(QStringLiteral("Screen recording"));
}

void AppModel::stopRecording()
{
    if (services_.recording)
        services_.recording->stopRecording();
    else
        reportUnavailable(QStringLiteral("Screen recording"));
}

void AppModel::cancelRecordingSetup()
{
    // Nothing is set up without the recording flow.
    if (services_.recording)
        services_.recording->cancelRecordingSetup();
}

void AppModel::togglePause()
{
    if (services_.recording)
        services_.recording->togglePause();
    else
        reportUnavailable(QStringLiteral("Screen recording"));
}

void AppModel::switchLayout(CameraLayout layout)
{
    if (services_.recording)
        services_.recording->switchLayout(layout);
    else
        reportUnavailable(QStringLiteral("Screen recording"));
}

void AppModel::restartIdlePreview(bool active)
{
    if (services_.recording)
        services_.recording->restartIdlePreview(active);
}

void AppModel::startVideoGuide()
{
    if (services_.recording)
        services_.recording->startVideoGuide();
    else
        reportUnavailable(QStringLiteral("A step guide beside a recording"));
}

void AppModel::startStepGuideRecording(bool continuing)
{
    if (busy_ || recording_ || scrollCount_ != 0)
        return;
    if (services_.guides)
        services_.guides->startStepGuideRecording(continuing);
    else
        reportUnavailable(QStringLiteral("Step guide recording"));
}

void AppModel::takeScreenshot(std::optional<QString> destination, bool repeatLast, bool scrolling)
{
    screenshots_->take(std::move(destination), repeatLast, scrolling);
}

void AppModel::addScrollFrame()
{
    screenshots_->addScrollFrame();
}

void AppModel::finishScrollingScreenshot()
{
    screenshots_->finishScrolling();
}

void AppModel::saveScrollingScreenshotBeforeQuit()
{
    screenshots_->finishScrolling(CaptureDestination::library);
}

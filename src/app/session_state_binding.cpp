#include "app/session_state_binding.h"

#include "app/app_model.h"
#include "ui/session_state.h"

namespace {

// Copies a value of the model now and after each announcement of it.
template <typename Read, typename Write>
void follow(AppModel& model, void (AppModel::*changed)(), SessionState& state, Read read, Write write)
{
    auto copy = [&model, &state, read, write] { (state.*write)((model.*read)()); };
    QObject::connect(&model, changed, &state, copy);
    copy();
}

} // namespace

void bindSessionState(AppModel& model, SessionState& state)
{
    SessionState::Requests requests;
    requests.refreshWindows = [&model] { model.refreshWindows(); };
    requests.selectWindow = [&model](std::optional<std::uint32_t> id) { model.setSelectedWindowID(id); };
    requests.takeScreenshot = [&model](bool scrolling) { model.takeScreenshot(std::nullopt, false, scrolling); };
    requests.addScrollFrame = [&model] { model.addScrollFrame(); };
    requests.finishScrollingScreenshot = [&model] { model.finishScrollingScreenshot(); };
    requests.startRecording = [&model] { model.startRecording(); };
    requests.togglePause = [&model] { model.togglePause(); };
    requests.stopRecording = [&model] { model.stopRecording(); };
    requests.startStepGuideRecording = [&model](bool continuing) { model.startStepGuideRecording(continuing); };
    requests.editClipboardPreview = [&model] { model.setEditingClipboardPreview(true); };
    requests.setVideoGuideEnabled = [&model](bool enabled) { model.setVideoGuideEnabled(enabled); };
    requests.restartIdlePreview = [&model](bool active) { model.restartIdlePreview(active); };
    requests.setNotice = [&model](const QString& text) { model.setNotice(text); };
    requests.setError = [&model](const QString& text) { model.setError(text); };
    requests.setSettingsSection = [&model](int section) { model.setSettingsSection(section); };
    requests.closeSettings = [&model] { model.setShowSettings(false); };
    requests.clearSelection = [&model] { model.setSelection({}); };
    requests.showRecovery = [&model] { model.setShowRecovery(true); };
    state.setRequests(std::move(requests));

    follow(model, &AppModel::busyChanged, state, &AppModel::busy, &SessionState::setBusy);
    follow(model, &AppModel::recordingChanged, state, &AppModel::recording, &SessionState::setRecording);
    follow(model, &AppModel::pausedChanged, state, &AppModel::paused, &SessionState::setPaused);
    follow(model, &AppModel::exportingChanged, state, &AppModel::exporting, &SessionState::setExporting);
    follow(model, &AppModel::countdownChanged, state, &AppModel::countdown, &SessionState::setCountdown);
    follow(model, &AppModel::scrollCountChanged, state, &AppModel::scrollCount, &SessionState::setScrollCount);
    follow(model, &AppModel::windowsChanged, state, &AppModel::windows, &SessionState::setWindows);
    follow(model, &AppModel::selectedWindowIDChanged, state, &AppModel::selectedWindowID,
           &SessionState::setSelectedWindowID);
    follow(model, &AppModel::cameraPreviewChanged, state, &AppModel::cameraPreview, &SessionState::setCameraPreview);
    follow(model, &AppModel::previewProblemChanged, state, &AppModel::previewProblem,
           &SessionState::setPreviewProblem);
    follow(model, &AppModel::clipboardPreviewChanged, state, &AppModel::clipboardPreview,
           &SessionState::setClipboardPreview);
    follow(model, &AppModel::clipboardPreviewWasCopiedChanged, state, &AppModel::clipboardPreviewWasCopied,
           &SessionState::setClipboardPreviewWasCopied);
    follow(model, &AppModel::videoGuideEnabledChanged, state, &AppModel::videoGuideEnabled,
           &SessionState::setVideoGuideEnabled);
    follow(model, &AppModel::microphoneLevelChanged, state, &AppModel::microphoneLevel,
           &SessionState::setMicrophoneLevel);
    follow(model, &AppModel::settingsSectionChanged, state, &AppModel::settingsSection,
           &SessionState::setSettingsSection);
}

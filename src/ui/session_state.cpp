#include "ui/session_state.h"

void SessionState::setBusy(bool value)
{
    busy_ = value;
    emit busyChanged();
}

void SessionState::setRecording(bool value)
{
    recording_ = value;
    emit recordingChanged();
}

void SessionState::setPaused(bool value)
{
    paused_ = value;
    emit pausedChanged();
}

void SessionState::setExporting(bool value)
{
    exporting_ = value;
    emit exportingChanged();
}

void SessionState::setCountdown(int value)
{
    countdown_ = value;
    emit countdownChanged();
}

void SessionState::setScrollCount(int value)
{
    scrollCount_ = value;
    emit scrollCountChanged();
}

void SessionState::setWindows(const QList<ShareableWindow>& value)
{
    windows_ = value;
    emit windowsChanged();
}

void SessionState::setSelectedWindowID(std::optional<std::uint32_t> value)
{
    selectedWindowID_ = value;
    emit selectedWindowIDChanged();
}

void SessionState::setCameraPreview(const QImage& value)
{
    cameraPreview_ = value;
    emit cameraPreviewChanged();
}

void SessionState::setPreviewProblem(const QString& value)
{
    previewProblem_ = value;
    emit previewProblemChanged();
}

void SessionState::setClipboardPreview(const QImage& value)
{
    clipboardPreview_ = value;
    emit clipboardPreviewChanged();
}

void SessionState::setClipboardPreviewWasCopied(bool value)
{
    clipboardPreviewWasCopied_ = value;
    emit clipboardPreviewWasCopiedChanged();
}

void SessionState::setVideoGuideEnabled(bool value)
{
    videoGuideEnabled_ = value;
    emit videoGuideEnabledChanged();
}

void SessionState::setMicrophoneLevel(double value)
{
    microphoneLevel_ = value;
    emit microphoneLevelChanged();
}

void SessionState::setSettingsSection(int value)
{
    settingsSection_ = value;
    emit settingsSectionChanged();
}

void SessionState::refreshWindows() const
{
    if (requests_.refreshWindows)
        requests_.refreshWindows();
}

void SessionState::selectWindow(std::optional<std::uint32_t> id) const
{
    if (requests_.selectWindow)
        requests_.selectWindow(id);
}

void SessionState::takeScreenshot(bool scrolling) const
{
    if (requests_.takeScreenshot)
        requests_.takeScreenshot(scrolling);
}

void SessionState::addScrollFrame() const
{
    if (requests_.addScrollFrame)
        requests_.addScrollFrame();
}

void SessionState::finishScrollingScreenshot() const
{
    if (requests_.finishScrollingScreenshot)
        requests_.finishScrollingScreenshot();
}

void SessionState::startRecording() const
{
    if (requests_.startRecording)
        requests_.startRecording();
}

void SessionState::togglePause() const
{
    if (requests_.togglePause)
        requests_.togglePause();
}

void SessionState::stopRecording() const
{
    if (requests_.stopRecording)
        requests_.stopRecording();
}

void SessionState::startStepGuideRecording(bool continuing) const
{
    if (requests_.startStepGuideRecording)
        requests_.startStepGuideRecording(continuing);
}

void SessionState::editClipboardPreview() const
{
    if (requests_.editClipboardPreview)
        requests_.editClipboardPreview();
}

void SessionState::requestVideoGuide(bool enabled) const
{
    if (requests_.setVideoGuideEnabled)
        requests_.setVideoGuideEnabled(enabled);
}

void SessionState::restartIdlePreview(bool active) const
{
    if (requests_.restartIdlePreview)
        requests_.restartIdlePreview(active);
}

void SessionState::showNotice(const QString& text) const
{
    if (requests_.setNotice)
        requests_.setNotice(text);
}

void SessionState::showError(const QString& text) const
{
    if (requests_.setError)
        requests_.setError(text);
}

void SessionState::chooseSettingsSection(int section) const
{
    if (requests_.setSettingsSection)
        requests_.setSettingsSection(section);
}

void SessionState::closeSettings() const
{
    if (requests_.closeSettings)
        requests_.closeSettings();
}

void SessionState::clearSelection() const
{
    if (requests_.clearSelection)
        requests_.clearSelection();
}

void SessionState::showRecovery() const
{
    if (requests_.showRecovery)
        requests_.showRecovery();
}

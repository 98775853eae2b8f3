#include "ui/capture_panel.h"

#include "model/camera_layout.h"
#include "model/capture_format.h"
#include "platform/defaults.h"
#include "platform/shareable_content.h"
#include "recognition/intelligence_consent.h"
#include "ui/session_state.h"
#include "ui/settings_keys.h"

#include <QStringList>

namespace {

// Keys that are not registered at start-up fall back to the same defaults as every reader.
QString stringSetting(const Defaults& defaults, const QString& key, const QString& fallback)
{
    return defaults.contains(key) ? defaults.string(key) : fallback;
}

bool boolSetting(const Defaults& defaults, const QString& key, bool fallback)
{
    return defaults.contains(key) ? defaults.boolean(key) : fallback;
}

double realSetting(const Defaults& defaults, const QString& key, double fallback)
{
    return defaults.contains(key) ? defaults.real(key) : fallback;
}

QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

CapturePanel::CapturePanel(Defaults& defaults, SessionState& session, Devices devices, QObject* parent)
    : QObject(parent), defaults_(defaults), session_(session), devices_(std::move(devices))
{
    connect(&session_, &SessionState::busyChanged, this, &CapturePanel::sessionChanged);
    connect(&session_, &SessionState::recordingChanged, this, &CapturePanel::sessionChanged);
    connect(&session_, &SessionState::previewProblemChanged, this, &CapturePanel::previewProblemChanged);
}

QString CapturePanel::target() const
{
    return stringSetting(defaults_, SettingsKeys::captureTarget, QStringLiteral("region"));
}

QString CapturePanel::format() const
{
    return stringSetting(defaults_, SettingsKeys::captureFormat, QStringLiteral("free"));
}

QString CapturePanel::destination() const
{
    return stringSetting(defaults_, SettingsKeys::destination, QStringLiteral("editor"));
}

bool CapturePanel::microphone() const
{
    return boolSetting(defaults_, SettingsKeys::microphoneEnabled, true);
}

bool CapturePanel::camera() const
{
    return boolSetting(defaults_, SettingsKeys::cameraEnabled, false);
}

bool CapturePanel::systemAudio() const
{
    return boolSetting(defaults_, SettingsKeys::systemAudio, false);
}

QString CapturePanel::cameraDevice() const
{
    return stringSetting(defaults_, SettingsKeys::cameraDevice, {});
}

QString CapturePanel::microphoneDevice() const
{
    return stringSetting(defaults_, SettingsKeys::microphoneDevice, {});
}

QString CapturePanel::recordingLayout() const
{
    return stringSetting(defaults_, SettingsKeys::recordingLayout, QStringLiteral("pip"));
}

int CapturePanel::recordingCorner() const
{
    const Defaults& defaults = defaults_;
    return defaults.contains(SettingsKeys::recordingCorner) ? int(defaults.integer(SettingsKeys::recordingCorner)) : 3;
}

double CapturePanel::recordingCameraSize() const
{
    return realSetting(defaults_, SettingsKeys::recordingCameraSize, 0.0);
}

bool CapturePanel::guideIntelligence() const
{
    return boolSetting(defaults_, SettingsKeys::useAppleIntelligence, false);
}

ClickEffects CapturePanel::clickEffects() const
{
    const Defaults& defaults = defaults_;
    ClickEffects effects;
    effects.enabled = boolSetting(defaults, SettingsKeys::clickEffectsEnabled, false);
    effects.style =
        ClickStyle::fromRawValue(stringSetting(defaults, SettingsKeys::clickEffectsStyle, {})).value_or(ClickStyle::ripple);
    effects.color = stringSetting(defaults, SettingsKeys::clickEffectsColor, QStringLiteral("6545EE"));
    effects.size = realSetting(defaults, SettingsKeys::clickEffectsSize, 1.0);
    return effects;
}

void CapturePanel::setTarget(const QString& value)
{
    if (value == target())
        return;
    defaults_.setString(SettingsKeys::captureTarget, value);
    settingChanged();
    if (value == QLatin1String("window"))
        session_.refreshWindows();
}

void CapturePanel::setFormat(const QString& value)
{
    defaults_.setString(SettingsKeys::captureFormat, value);
    settingChanged();
}

void CapturePanel::setDestination(const QString& value)
{
    defaults_.setString(SettingsKeys::destination, value);
    settingChanged();
}

void CapturePanel::setMicrophone(bool value)
{
    defaults_.setBool(SettingsKeys::microphoneEnabled, value);
    settingChanged();
}

void CapturePanel::setCamera(bool value)
{
    defaults_.setBool(SettingsKeys::cameraEnabled, value);
    settingChanged();
}

void CapturePanel::setSystemAudio(bool value)
{
    defaults_.setBool(SettingsKeys::systemAudio, value);
    settingChanged();
}

void CapturePanel::setCameraDevice(const QString& value)
{
    defaults_.setString(SettingsKeys::cameraDevice, value);
    settingChanged();
}

void CapturePanel::setMicrophoneDevice(const QString& value)
{
    defaults_.setString(SettingsKeys::microphoneDevice, value);
    settingChanged();
}

void CapturePanel::setRecordingLayout(const QString& value)
{
    defaults_.setString(SettingsKeys::recordingLayout, value);
    settingChanged();
}

void CapturePanel::setRecordingCorner(int value)
{
    defaults_.setInteger(SettingsKeys::recordingCorner, value);
    settingChanged();
}

void CapturePanel::setRecordingCameraSize(double value)
{
    defaults_.setReal(SettingsKeys::recordingCameraSize, value);
    settingChanged();
}

void CapturePanel::setGuideIntelligence(bool value)
{
    if (consent_) {
        consent_->setEnabled(value); // tells this panel back through `changed`
        return;
    }
    defaults_.setBool(SettingsKeys::useAppleIntelligence, value);
    settingChanged();
}

void CapturePanel::setConsent(IntelligenceConsent& consent)
{
    if (consent_)
        disconnect(consent_, nullptr, this, nullptr);
    consent_ = &consent;
    connect(consent_, &IntelligenceConsent::changed, this, &CapturePanel::settingChanged);
}

void CapturePanel::setClickEffects(const ClickEffects& effects)
{
    Defaults& defaults = defaults_;
    defaults.setBool(SettingsKeys::clickEffectsEnabled, effects.enabled);
    defaults.setString(SettingsKeys::clickEffectsStyle, effects.style.rawValue());
    defaults.setString(SettingsKeys::clickEffectsColor, effects.color);
    defaults.setReal(SettingsKeys::clickEffectsSize, effects.size);
    settingChanged();
}

void CapturePanel::setMode(const QString& value)
{
    if (value == mode_)
        return;
    mode_ = value;
    emit changed();
    followPreviewKey();
}

void CapturePanel::setRecordingTab(const QString& value)
{
    if (value == recordingTab_)
        return;
    recordingTab_ = value;
    emit changed();
}

double CapturePanel::effectiveCameraSize() const
{
    const double stored = recordingCameraSize();
    if (stored > 0)
        return stored;
    return CaptureFormat::fromRawValue(format()).value_or(CaptureFormat::free).defaultCameraSize();
}

bool CapturePanel::showsShapePicker() const
{
    const QString area = target();
    return area == QLatin1String("region") || (area == QLatin1String("window") && mode_ == QLatin1String("video"));
}

bool CapturePanel::showsOverlaySize() const
{
    const QString layout = recordingLayout();
    return layout == QLatin1String("pip") || layout == QLatin1String("screenPip");
}

CapturePanel::Preview CapturePanel::preview() const
{
    if (mode_ == QLatin1String("video") && camera())
        return Preview::liveLayout;
    if (mode_ == QLatin1String("screenshot") && !session_.clipboardPreview().isNull())
        return Preview::latestScreenshot;
    return Preview::targetCard;
}

double CapturePanel::layoutAspectRatio() const
{
    if (const std::optional<CaptureFormat> shape = CaptureFormat::fromRawValue(format()))
        return shape->aspectRatio().value_or(16.0 / 9.0);
    return 16.0 / 9.0;
}

QString CapturePanel::systemDefaultMicrophoneTitle() const
{
    const std::optional<CaptureDevice> device =
        devices_.systemDefault ? devices_.systemDefault(MediaType::audio) : std::nullopt;
    return QStringLiteral("System default · ") + (device ? device->localizedName : QStringLiteral("Unavailable"));
}

std::optional<CaptureDevice> CapturePanel::effectsCamera() const
{
    const QString id = cameraDevice();
    if (id.isEmpty())
        return devices_.systemDefault ? devices_.systemDefault(MediaType::video) : std::nullopt;
    if (devices_.list) {
        for (const CaptureDevice& device : devices_.list(MediaType::video)) {
            if (device.uniqueID == id)
                return device;
        }
    }
    return std::nullopt;
}

QString CapturePanel::windowTitle(const ShareableWindow& window)
{
    QString application;
    if (window.owningApplication)
        application = window.owningApplication->applicationName;
    if (application.isEmpty())
        application = QStringLiteral("App");
    const QString title = window.title.isEmpty() ? QStringLiteral("Window") : window.title;
    return application + QStringLiteral(" · ") + title;
}

RecordingPreset CapturePanel::currentPreset() const
{
    const ClickEffects clicks = clickEffects();
    RecordingPreset preset({}, format(), camera(), microphone(), systemAudio(), recordingLayout(), clicks.enabled);
    preset.corner = recordingCorner();
    preset.cameraSize = recordingCameraSize();
    // The stored style as it stands, so a preset keeps what the settings hold.
    preset.clickStyle = stringSetting(defaults_, SettingsKeys::clickEffectsStyle, QStringLiteral("ripple"));
    preset.clickColor = clicks.color;
    preset.clickSize = clicks.size;
    return preset;
}

void CapturePanel::applyPreset(const RecordingPreset& preset)
{
    Defaults& defaults = defaults_;
    defaults.setString(SettingsKeys::captureFormat, preset.format);
    defaults.setBool(SettingsKeys::cameraEnabled, preset.camera);
    defaults.setBool(SettingsKeys::microphoneEnabled, preset.microphone);
    defaults.setBool(SettingsKeys::systemAudio, preset.systemAudio);
    defaults.setString(SettingsKeys::recordingLayout, preset.layout);
    defaults.setBool(SettingsKeys::clickEffectsEnabled, preset.clicks);
    defaults.setInteger(SettingsKeys::recordingCorner, preset.corner);
    defaults.setReal(SettingsKeys::recordingCameraSize, preset.cameraSize);
    defaults.setString(SettingsKeys::clickEffectsStyle, preset.clickStyle);
    defaults.setString(SettingsKeys::clickEffectsColor, preset.clickColor);
    defaults.setReal(SettingsKeys::clickEffectsSize, preset.clickSize);
    settingChanged();
}

QString CapturePanel::previewKey() const
{
    return QStringList{mode_,
                       text(camera()),
                       text(microphone()),
                       cameraDevice(),
                       microphoneDevice(),
                       text(session_.busy()),
                       text(session_.recording())}
        .join(u'-');
}

bool CapturePanel::idlePreviewWanted() const
{
    return mode_ == QLatin1String("video") && (camera() || microphone()) && !session_.busy() && !session_.recording();
}

QString CapturePanel::previewProblem() const
{
    return idlePreviewWanted() ? session_.previewProblem() : QString();
}

void CapturePanel::shown()
{
    shown_ = true;
    // Other writers (a kelvoran: link, the tray) may have changed the settings meanwhile.
    emit changed();
    refreshDevices();
    previewKey_ = previewKey();
    session_.restartIdlePreview(idlePreviewWanted());
}

void CapturePanel::hidden()
{
    shown_ = false;
    previewKey_.clear();
    session_.restartIdlePreview(false);
}

void CapturePanel::refreshDevices()
{
    if (devices_.list) {
        cameras_ = devices_.list(MediaType::video);
        microphones_ = devices_.list(MediaType::audio);
    }
    emit devicesChanged();
}

void CapturePanel::start()
{
    if (mode_ == QLatin1String("screenshot"))
        session_.takeScreenshot(false);
    else
        session_.startRecording();
}

void CapturePanel::startScrolling()
{
    session_.takeScreenshot(true);
}

void CapturePanel::settingChanged()
{
    emit changed();
    followPreviewKey();
}

void CapturePanel::sessionChanged()
{
    followPreviewKey();
    emit previewProblemChanged();
}

void CapturePanel::followPreviewKey()
{
    if (!shown_)
        return;
    const QString key = previewKey();
    if (key == previewKey_)
        return;
    previewKey_ = key;
    session_.restartIdlePreview(idlePreviewWanted());
}

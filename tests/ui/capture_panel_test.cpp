// The capture page's state: the settings it writes, the presets, the idle preview it keeps
// running only where it is shown, and the choices the page makes from them.
#include "ui/capture_panel.h"
#include "ui/settings_keys.h"

#include "app/recording_flow.h"
#include "app/recording_spy.h"
#include "recognition/intelligence_consent.h"
#include "session_fixture.h"
#include "support/fake_device_capture.h"

#include <QMap>
#include <QScopeGuard>

namespace {

class CapturePanelTest : public SessionFixture {
protected:
    void SetUp() override
    {
        AppModelFixture::SetUp();
        model->setRecordingActions(&spy);
        devices.list = [this](MediaType type) { return capture.devices(type); };
        devices.systemDefault = [this](MediaType type) -> std::optional<CaptureDevice> {
            return type == MediaType::video ? defaultCamera : defaultMicrophone;
        };
    }

    // Every fixed key as it is stored: absent, or its value as text.
    QMap<QString, QString> stored() const
    {
        QMap<QString, QString> values;
        for (const SettingsKeys::Entry& entry : SettingsKeys::table())
            values.insert(entry.key,
                          defaults.contains(entry.key) ? defaults.string(entry.key) : QStringLiteral("<absent>"));
        return values;
    }

    RecordingSpy spy;
    CapturePanel::Devices devices;
    std::optional<CaptureDevice> defaultCamera;
    std::optional<CaptureDevice> defaultMicrophone;
};

TEST_F(CapturePanelTest, FirstLaunchShowsTheTableDefaults)
{
    CapturePanel panel(defaults, session(), devices);
    EXPECT_EQ(panel.mode(), "screenshot");
    EXPECT_EQ(panel.recordingTab(), "audio");
    EXPECT_EQ(panel.target(), "region");
    EXPECT_EQ(panel.format(), "free");
    EXPECT_EQ(panel.destination(), "editor");
    EXPECT_TRUE(panel.microphone());
    EXPECT_FALSE(panel.camera());
    EXPECT_EQ(panel.recordingLayout(), "pip");
    EXPECT_EQ(panel.recordingCorner(), 3);
    EXPECT_EQ(panel.recordingCameraSize(), 0.0);
    EXPECT_EQ(panel.clickEffects(), ClickEffects());
    EXPECT_TRUE(panel.cameras().isEmpty()) << "filled when the page is shown";
}

// The popover's drafting switch and the guide editor's share one consent: either moves both.
TEST_F(CapturePanelTest, GuideDraftingSwitchGoesThroughTheSharedConsent)
{
    IntelligenceConsent consent(defaults);
    CapturePanel panel(defaults, session(), devices);
    panel.setConsent(consent);
    int heard = 0;
    int panelChanged = 0;
    QObject::connect(&consent, &IntelligenceConsent::changed, [&] { ++heard; });
    QObject::connect(&panel, &CapturePanel::changed, [&] { ++panelChanged; });

    panel.setGuideIntelligence(true);
    EXPECT_TRUE(consent.enabled());
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(panelChanged, 1);

    consent.setEnabled(false); // another switch
    EXPECT_FALSE(panel.guideIntelligence());
    EXPECT_EQ(panelChanged, 2);
}

TEST_F(CapturePanelTest, APresetWritesExactlyItsElevenSettings)
{
    CapturePanel panel(defaults, session(), devices);
    defaults.setString("captureTarget", "window");
    defaults.setString("destination", "library");
    defaults.setString("cameraDevice", "/dev/video4");
    defaults.setString("microphoneDevice", "alsa_input.usb");
    defaults.setBool("useAppleIntelligence", true);
    defaults.setInteger("countdown", 5);
    QMap<QString, QString> before = stored();

    RecordingPreset preset("Tutorial", "portrait", true, false, true, "split", true);
    preset.corner = 1;
    preset.cameraSize = 0.42;
    preset.clickStyle = "pulse";
    preset.clickColor = "FF654F";
    preset.clickSize = 1.5;
    int changes = 0;
    QObject::connect(&panel, &CapturePanel::changed, [&] { ++changes; });
    panel.applyPreset(preset);

    const QMap<QString, QString> after = stored();
    const QMap<QString, QString> written = {
        {"captureFormat", "portrait"},   {"cameraEnabled", "true"},       {"microphoneEnabled", "false"},
        {"systemAudio", "true"},         {"recordingLayout", "split"},    {"clickEffectsEnabled", "true"},
        {"recordingCorner", "1"},        {"recordingCameraSize", "0.42"}, {"clickEffectsStyle", "pulse"},
        {"clickEffectsColor", "FF654F"}, {"clickEffectsSize", "1.5"},
    };
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (written.contains(it.key()))
            EXPECT_EQ(it.value(), written.value(it.key())) << it.key().toStdString();
        else
            EXPECT_EQ(it.value(), before.value(it.key())) << it.key().toStdString() << " is not the preset's";
    }
    EXPECT_EQ(changes, 1);
}

TEST_F(CapturePanelTest, TheCurrentPresetCarriesTheStoredValuesAndAZeroSize)
{
    CapturePanel panel(defaults, session(), devices);
    defaults.setString("captureFormat", "square");
    defaults.setBool("cameraEnabled", true);
    defaults.setString("recordingLayout", "screenPip");
    defaults.setInteger("recordingCorner", 0);
    defaults.setString("clickEffectsStyle", "sparkle"); // names no style: kept as stored
    defaults.setString("clickEffectsColor", "FFFFFF");
    defaults.setReal("clickEffectsSize", 0.75);

    const RecordingPreset preset = panel.currentPreset();
    EXPECT_EQ(preset.name, "");
    EXPECT_EQ(preset.format, "square");
    EXPECT_TRUE(preset.camera);
    EXPECT_TRUE(preset.microphone);
    EXPECT_FALSE(preset.systemAudio);
    EXPECT_EQ(preset.layout, "screenPip");
    EXPECT_EQ(preset.corner, 0);
    EXPECT_EQ(preset.cameraSize, 0.0) << "0 stays 0, not the format's size";
    EXPECT_EQ(preset.clickStyle, "sparkle");
    EXPECT_EQ(preset.clickColor, "FFFFFF");
    EXPECT_EQ(preset.clickSize, 0.75);

    // Applied again, it reads back as it was.
    panel.applyPreset(preset);
    RecordingPreset again = panel.currentPreset();
    again.id = preset.id;
    EXPECT_EQ(again, preset);
}

TEST_F(CapturePanelTest, EveryChangeOfThePreviewKeyRestartsThePreviewAndScreenshotModeStopsIt)
{
    CapturePanel panel(defaults, session(), devices);
    panel.setCamera(true); // not shown yet: nothing runs
    EXPECT_TRUE(spy.calls.isEmpty());

    panel.shown();
    EXPECT_EQ(spy.calls, QStringList{"preview off"}) << "Screenshot mode";
    EXPECT_EQ(panel.previewKey(), "screenshot-true-true---false-false");

    const struct {
        const char* what;
        std::function<void()> change;
        const char* expected; // nothing: the key did not change
    } steps[] = {
        {"Recording mode", [&] { panel.setMode("video"); }, "preview on"},
        {"same key", [&] { panel.setTarget("display"); }, nullptr},
        {"camera off", [&] { panel.setCamera(false); }, "preview on"},
        {"microphone off", [&] { panel.setMicrophone(false); }, "preview off"},
        {"microphone on", [&] { panel.setMicrophone(true); }, "preview on"},
        {"another camera", [&] { panel.setCameraDevice("/dev/video2"); }, "preview on"},
        {"another microphone", [&] { panel.setMicrophoneDevice("usb-mic"); }, "preview on"},
        {"busy", [&] { model->setBusy(true); }, "preview off"},
        {"idle", [&] { model->setBusy(false); }, "preview on"},
        {"recording", [&] { model->setRecording(true); }, "preview off"},
        {"stopped", [&] { model->setRecording(false); }, "preview on"},
        {"Screenshot mode", [&] { panel.setMode("screenshot"); }, "preview off"},
        {"camera in Screenshot mode", [&] { panel.setCamera(true); }, "preview off"},
    };
    for (const auto& step : steps) {
        spy.calls.clear();
        step.change();
        if (step.expected)
            EXPECT_EQ(spy.calls, QStringList{step.expected}) << step.what;
        else
            EXPECT_TRUE(spy.calls.isEmpty()) << step.what;
    }
    EXPECT_EQ(panel.previewKey(), "screenshot-true-true-/dev/video2-usb-mic-false-false");

    spy.calls.clear();
    panel.setMode("video");
    panel.hidden();
    EXPECT_EQ(spy.calls, (QStringList{"preview on", "preview off"}));
    spy.calls.clear();
    panel.setCamera(false);
    EXPECT_TRUE(spy.calls.isEmpty()) << "a hidden page keeps no preview";
}

// The problem of the idle preview is the page's only while that preview runs: a missing
// microphone is told while the microphone is on, and not once it is switched off.
TEST_F(CapturePanelTest, APreviewProblemIsShownOnlyWhileItsPreviewIsWanted)
{
    FakeDeviceCapture inputs; // a camera, and no microphone at all
    inputs.cameras = {CaptureDevice{"cam-1", "Camera"}};
    inputs.defaultCamera = inputs.cameras.first();
    RecordingFlow::Services services;
    services.capture = &capture;
    services.devices = &inputs;
    RecordingFlow flow(*model, services);
    model->setRecordingActions(&flow);
    const auto restore = qScopeGuard([this] { model->setRecordingActions(&spy); });

    CapturePanel panel(defaults, session(), devices);
    QObject scope; // ends the connection before the counter goes
    int announced = 0;
    QObject::connect(&panel, &CapturePanel::previewProblemChanged, &scope, [&] { ++announced; });
    const QString missing = "The selected microphone is unavailable.";
    auto shows = [&](const QString& problem) { return waitUntil([&] { return panel.previewProblem() == problem; }); };

    panel.setMode("video");
    panel.shown();
    ASSERT_TRUE(shows(missing));

    const struct {
        const char* what;
        std::function<void()> change;
        QString problem;
    } steps[] = {
        {"microphone off", [&] { panel.setMicrophone(false); }, {}},
        {"microphone on again", [&] { panel.setMicrophone(true); }, missing},
        {"Screenshot mode", [&] { panel.setMode("screenshot"); }, {}},
        {"Recording mode", [&] { panel.setMode("video"); }, missing},
        {"busy", [&] { model->setBusy(true); }, {}},
        {"idle", [&] { model->setBusy(false); }, missing},
        {"camera on, microphone off",
         [&] {
             panel.setCamera(true);
             panel.setMicrophone(false);
         },
         {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_TRUE(shows(step.problem)) << panel.previewProblem().toStdString();
    }
    // The camera alone runs without a problem: the old one was cleared as the preview restarted.
    ASSERT_TRUE(waitUntil([&] { return inputs.log.contains("camera cam-1"); }));
    EXPECT_TRUE(panel.previewProblem().isEmpty());
    EXPECT_TRUE(session().previewProblem().isEmpty());

    // Going busy hides the problem before any preview restarts: the views hear of it at once.
    panel.setCamera(false);
    panel.setMicrophone(true);
    ASSERT_TRUE(shows(missing));
    announced = 0;
    model->setBusy(true);
    EXPECT_TRUE(panel.previewProblem().isEmpty());
    EXPECT_GE(announced, 1);
    model->setBusy(false);
    // Told again once the restarted preview has failed and ended, before its devices go.
    EXPECT_TRUE(shows(missing));
    panel.hidden();
}

TEST_F(CapturePanelTest, TheOverlaySizeFollowsTheFormatUntilOneIsStored)
{
    CapturePanel panel(defaults, session(), devices);
    const struct {
        const char* format;
        double stored;
        double effective;
    } cases[] = {
        {"free", 0, 0.35},   {"portrait", 0, 0.6},  {"social", 0, 0.6},     {"landscape", 0, 0.35},
        {"square", 0, 0.35}, {"nonsense", 0, 0.35}, {"portrait", 0.5, 0.5}, {"free", -1, 0.35},
    };
    for (const auto& c : cases) {
        defaults.setString("captureFormat", c.format);
        defaults.setReal("recordingCameraSize", c.stored);
        EXPECT_DOUBLE_EQ(panel.effectiveCameraSize(), c.effective) << c.format << " " << c.stored;
    }
    defaults.setString("captureFormat", "nonsense");
    EXPECT_DOUBLE_EQ(panel.layoutAspectRatio(), 16.0 / 9.0);
    defaults.setString("captureFormat", "free");
    EXPECT_DOUBLE_EQ(panel.layoutAspectRatio(), 16.0 / 9.0);
    defaults.setString("captureFormat", "portrait");
    EXPECT_DOUBLE_EQ(panel.layoutAspectRatio(), 9.0 / 16.0);
}

TEST_F(CapturePanelTest, ShapeAndOverlaySizeShowOnlyWhereTheyApply)
{
    CapturePanel panel(defaults, session(), devices);
    const struct {
        const char* target;
        const char* mode;
        bool shape;
    } shapes[] = {
        {"region", "screenshot", true}, {"region", "video", true},       {"display", "screenshot", false},
        {"display", "video", false},    {"window", "screenshot", false}, {"window", "video", true},
    };
    for (const auto& c : shapes) {
        panel.setTarget(c.target);
        panel.setMode(c.mode);
        EXPECT_EQ(panel.showsShapePicker(), c.shape) << c.target << " " << c.mode;
    }
    for (const CameraLayout layout : CameraLayout::allCases()) {
        panel.setRecordingLayout(layout.rawValue());
        const bool corner = layout == CameraLayout::pip || layout == CameraLayout::screenPip;
        EXPECT_EQ(panel.showsOverlaySize(), corner) << layout.rawValue().toStdString();
    }
}

TEST_F(CapturePanelTest, ChoosingTheWindowTargetRereadsTheWindowsAndNothingElseDoes)
{
    CapturePanel panel(defaults, session(), devices);
    ShareableWindow editor{77, QRectF(0, 0, 400, 300), "notes.txt", RunningApplication{4242, "gedit", "Text Editor"}};
    screen.content.windows = {editor};
    panel.setTarget("display");
    EXPECT_TRUE(model->windows().isEmpty());
    panel.setTarget("window");
    ASSERT_EQ(model->windows().size(), 1);
    EXPECT_EQ(CapturePanel::windowTitle(model->windows().first()), "Text Editor · notes.txt");

    screen.content.windows.clear();
    panel.setTarget("region");
    panel.setTarget("region");
    EXPECT_EQ(model->windows().size(), 1) << "only the window target rereads";

    ShareableWindow bare{5, QRectF(), {}, std::nullopt};
    EXPECT_EQ(CapturePanel::windowTitle(bare), "App · Window");
    bare.owningApplication = RunningApplication{1, "x", ""};
    EXPECT_EQ(CapturePanel::windowTitle(bare), "App · Window");
}

TEST_F(CapturePanelTest, DevicesAndTheSystemDefaults)
{
    media.cameras = {{"/dev/video0", "Integrated Camera"}, {"/dev/video2", "USB Camera"}};
    media.microphones = {{"alsa_input.pci", "Built-in Audio"}};
    CapturePanel panel(defaults, session(), devices);
    EXPECT_EQ(panel.systemDefaultMicrophoneTitle(), "System default · Unavailable");
    defaultMicrophone = CaptureDevice{"alsa_input.pci", "Built-in Audio"};
    EXPECT_EQ(panel.systemDefaultMicrophoneTitle(), "System default · Built-in Audio");

    int refreshed = 0;
    QObject::connect(&panel, &CapturePanel::devicesChanged, [&] { ++refreshed; });
    panel.shown();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(panel.cameras(), media.cameras);
    EXPECT_EQ(panel.microphones(), media.microphones);
    media.cameras.removeLast();
    EXPECT_EQ(panel.cameras().size(), 2) << "lists change only on request";
    panel.refreshDevices();
    EXPECT_EQ(panel.cameras(), media.cameras);

    // The camera of the effects help: the default for an empty id, never in place of a
    // camera that is gone.
    EXPECT_FALSE(panel.effectsCamera()) << "no default camera";
    defaultCamera = CaptureDevice{"/dev/video0", "Integrated Camera"};
    EXPECT_EQ(panel.effectsCamera(), defaultCamera);
    panel.setCameraDevice("/dev/video2");
    EXPECT_FALSE(panel.effectsCamera()) << "unplugged";
    media.cameras.append(CaptureDevice{"/dev/video2", "USB Camera"});
    ASSERT_TRUE(panel.effectsCamera());
    EXPECT_EQ(panel.effectsCamera()->localizedName, "USB Camera");
}

TEST_F(CapturePanelTest, ClickSettingsReadAsOneValueAndAreWrittenTogether)
{
    CapturePanel panel(defaults, session(), devices);
    defaults.setString("clickEffectsStyle", "sparkle");
    EXPECT_EQ(panel.clickEffects().style, ClickStyle::ripple);
    EXPECT_EQ(defaults.string("clickEffectsStyle"), "sparkle") << "reading rewrites nothing";

    ClickEffects effects = panel.clickEffects();
    effects.enabled = true;
    panel.setClickEffects(effects);
    EXPECT_TRUE(defaults.boolean("clickEffectsEnabled"));
    EXPECT_EQ(defaults.string("clickEffectsStyle"), "ripple");
    EXPECT_EQ(defaults.string("clickEffectsColor"), "6545EE");
    EXPECT_EQ(defaults.real("clickEffectsSize"), 1.0);
}

TEST_F(CapturePanelTest, ThePreviewAreaShowsTheLayoutTheScreenshotOrTheCard)
{
    CapturePanel panel(defaults, session(), devices);
    EXPECT_EQ(panel.preview(), CapturePanel::Preview::targetCard);
    panel.setMode("video");
    EXPECT_EQ(panel.preview(), CapturePanel::Preview::targetCard) << "camera off";
    panel.setCamera(true);
    EXPECT_EQ(panel.preview(), CapturePanel::Preview::liveLayout) << "also before the first frame";
    QImage shot(40, 30, QImage::Format_RGB32);
    shot.fill(Qt::red);
    model->showClipboardPreview(shot);
    EXPECT_EQ(panel.preview(), CapturePanel::Preview::liveLayout);
    panel.setMode("screenshot");
    EXPECT_EQ(panel.preview(), CapturePanel::Preview::latestScreenshot);
}

TEST_F(CapturePanelTest, TheStartButtonTakesAScreenshotToTheChosenPlaceOrStartsARecording)
{
    showFrames({QImage(320, 200, QImage::Format_RGB32)});
    CapturePanel panel(defaults, session(), devices);
    panel.setDestination("library");
    panel.start();
    settle();
    ASSERT_EQ(library->projects().size(), 1);
    EXPECT_EQ(library->projects().first().kind, "image");
    EXPECT_TRUE(spy.calls.filter("start").isEmpty());

    panel.setMode("video");
    panel.start();
    EXPECT_EQ(spy.calls.filter("start"), QStringList{"start"});
}

} // namespace

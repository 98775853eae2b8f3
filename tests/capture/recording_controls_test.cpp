// The recording controls and the step-guide row: texts, enabled buttons and exact pixel entry,
// through the logic and through the widgets.
#include "capture/input_level_meter_view.h"
#include "capture/recording_controls.h"
#include "capture/recording_controls_view.h"
#include "capture/recording_layout_preview_view.h"
#include "capture/recording_overlay.h"
#include "capture/video_guide_controls.h"
#include "capture/video_guide_controls_view.h"
#include "support/fake_recording_model.h"
#include "support/fake_step_guide_recording.h"
#include "support/pipe_trap.h"
#include "support/shown_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QAccessible>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using RecordingControls::State;

QList<OverlayScreen> oneScreen()
{
    return {{7, QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1080)}};
}

std::unique_ptr<RecordingOverlay> windowOverlay(FakeRecordingModel& model, QRectF frame = {0, 0, 1200, 800})
{
    CaptureSource source;
    source.region = {0, QRectF(QPointF(), frame.size()), 2.0};
    source.windowID = 5;
    source.windowFrame = frame;
    return std::make_unique<RecordingOverlay>(
        source, &model, CaptureFormat::landscape,
        RecordingOverlay::Environment{oneScreen, [frame](std::uint32_t) { return std::optional(frame); }, {}});
}

QPushButton* button(QWidget& view, const QString& text)
{
    for (QPushButton* b : view.findChildren<QPushButton*>())
        if (b->text() == text && b->isVisibleTo(&view))
            return b;
    return nullptr;
}

bool shows(QWidget& view, const QString& text)
{
    for (QLabel* l : view.findChildren<QLabel*>())
        if (l->text() == text && l->isVisibleTo(&view))
            return true;
    return false;
}

TEST(RecordingControls, PixelFieldsAreWholeNumbersOnly)
{
    const std::pair<QString, std::optional<std::int64_t>> cases[] = {
        {"1920", 1920},
        {"+16", 16},
        {"-3", -3},
        {"0012", 12},
        {" 640", std::nullopt},
        {"640 ", std::nullopt},
        {"abc", std::nullopt},
        {"1e3", std::nullopt},
        {"12.5", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"9223372036854775807", INT64_MAX},
        {"9223372036854775808", std::nullopt},
        {"١٢", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(RecordingControls::parseWholePixels(text), expected) << text.toStdString();
}

TEST(RecordingControls, TitlesFollowTheRecording)
{
    State s;
    EXPECT_EQ(RecordingControls::title(s), QStringLiteral("Frame your recording"));
    s.framing = false;
    for (int n : {3, 2, 1}) {
        s.countdown = n;
        EXPECT_EQ(RecordingControls::title(s), QStringLiteral("Starting in %1…").arg(n));
        EXPECT_TRUE(RecordingControls::canCancelStart(s));
        EXPECT_EQ(RecordingControls::footer(s), RecordingControls::Footer::starting);
    }
    s.countdown = 0;
    EXPECT_EQ(RecordingControls::title(s), QStringLiteral("Preparing…"));
    EXPECT_FALSE(RecordingControls::canCancelStart(s));
    s.recording = true;
    EXPECT_EQ(RecordingControls::title(s), QStringLiteral("Recording"));
    EXPECT_EQ(RecordingControls::footer(s), RecordingControls::Footer::recording);
    s.paused = true;
    s.sourceUnavailable = true;
    EXPECT_EQ(RecordingControls::title(s), QStringLiteral("Paused"));
    EXPECT_EQ(RecordingControls::pauseTitle(s), QStringLiteral("Resume"));
    EXPECT_FALSE(RecordingControls::canPause(s)); // the window is still resized
    s.sourceUnavailable = false;
    EXPECT_TRUE(RecordingControls::canPause(s));
    s.busy = true;
    EXPECT_FALSE(RecordingControls::canPause(s));
    EXPECT_FALSE(RecordingControls::canStop(s));
}

TEST(RecordingControlsView, ApplyingPixelsSwitchesToFreeformOrShowsTheHint)
{
    FakeRecordingModel model;
    auto overlay = windowOverlay(model);
    overlay->prepare();
    overlay->setFitWindow(true);
    RecordingControlsView view(*overlay);
    view.show();
    auto fields = view.findChildren<QLineEdit*>();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0]->text(), QStringLiteral("2400"));
    EXPECT_EQ(fields[1]->text(), QStringLiteral("1600"));

    for (const auto& [w, h] : {std::pair{"12", "1080"}, {"abc", "1080"}, {" 640", "480"}}) {
        fields[0]->setText(QString::fromUtf8(w));
        fields[1]->setText(QString::fromUtf8(h));
        view.applyPixelFields();
        EXPECT_TRUE(view.dimensionProblem());
        EXPECT_TRUE(shows(view, RecordingControls::pixelProblemHint));
        EXPECT_TRUE(overlay->fitWindow());
    }
    fields[0]->setText(QStringLiteral("1920"));
    fields[1]->setText(QStringLiteral("1080"));
    view.applyPixelFields();
    EXPECT_FALSE(view.dimensionProblem());
    EXPECT_EQ(view.findChild<QComboBox*>()->currentText(), CaptureFormat(CaptureFormat::free).title());
    EXPECT_FALSE(view.findChild<QCheckBox*>()->isChecked());
    EXPECT_TRUE(shows(view, QStringLiteral("1920 × 1080")));
    EXPECT_EQ(fields[0]->text(), QStringLiteral("1920"));
}

TEST(RecordingControlsView, FootersFollowFramingCountdownAndRecording)
{
    FakeRecordingModel model;
    auto overlay = windowOverlay(model);
    overlay->prepare();
    RecordingControlsView view(*overlay);
    ASSERT_TRUE(button(view, "Record"));
    EXPECT_TRUE(button(view, "Cancel"));
    overlay->confirm();
    model.countdownValue = 3;
    emit model.stateChanged();
    EXPECT_TRUE(shows(view, QStringLiteral("Starting in 3…")));
    EXPECT_FALSE(button(view, "Record"));
    ASSERT_TRUE(button(view, "Cancel"));
    EXPECT_TRUE(button(view, "Cancel")->isEnabled());
    model.countdownValue = 0;
    emit model.stateChanged();
    EXPECT_TRUE(shows(view, QStringLiteral("Preparing…")));
    EXPECT_FALSE(button(view, "Cancel")->isEnabled());

    model.recordingValue = true;
    emit model.stateChanged();
    ASSERT_TRUE(button(view, "Pause"));
    button(view, "Pause")->click();
    EXPECT_TRUE(button(view, "Resume"));
    button(view, "■ Stop")->click();
    EXPECT_EQ(model.calls, (QStringList{"togglePause", "stopRecording"}));
}

std::unique_ptr<RecordingOverlay> regionOverlay(FakeRecordingModel& model, CaptureFormat format = CaptureFormat::free)
{
    CaptureSource source;
    source.region = {7, QRectF(100, 100, 640, 360), 1.0};
    return std::make_unique<RecordingOverlay>(source, &model, format, RecordingOverlay::Environment{oneScreen, {}, {}});
}

void setInputs(FakeRecordingModel& model, bool camera, bool microphone, bool systemAudio)
{
    model.settingsValue.setString("cameraEnabled", camera ? "true" : "false");
    model.settingsValue.setString("microphoneEnabled", microphone ? "true" : "false");
    model.settingsValue.setString("systemAudio", systemAudio ? "true" : "false");
}

TEST(RecordingControls, InputRowsFollowTheSettingsAndTheRecording)
{
    struct Case {
        bool camera, microphone, systemAudio, recording;
        bool preview, meter, computerAudio, layoutMenu;
    };
    const Case cases[] = {
        {false, false, false, false, false, false, false, false},
        {false, true, false, false, false, true, false, false},
        {true, false, false, false, true, false, false, false},
        {true, true, true, false, true, true, false, false}, // computer audio waits for the video
        {false, false, true, true, false, false, true, false},
        {true, true, true, true, true, true, true, true},
        {false, true, false, true, false, true, false, false}, // no camera, no layout menu
    };
    for (const Case& c : cases) {
        FakeRecordingModel model;
        setInputs(model, c.camera, c.microphone, c.systemAudio);
        auto overlay = regionOverlay(model);
        overlay->prepare();
        if (c.recording) {
            overlay->confirm();
            model.recordingValue = true;
        }
        const RecordingControls::Inputs inputs = RecordingControls::inputsOf(*overlay);
        const std::string at = testing::PrintToString(std::vector{c.camera, c.microphone, c.systemAudio, c.recording});
        EXPECT_EQ(inputs.cameraPreview, c.preview) << at;
        EXPECT_EQ(inputs.microphone, c.meter) << at;
        EXPECT_EQ(inputs.deviceRow(), c.preview || c.meter) << at;
        EXPECT_EQ(inputs.systemAudio, c.computerAudio) << at;
        EXPECT_EQ(inputs.layoutMenu, c.layoutMenu) << at;
    }
}

TEST(RecordingControls, LayoutPreviewTakesLayoutCornerAndSizeFromTheSettings)
{
    struct Case {
        QVariantMap settings;
        bool recording;
        CameraLayout layout;
        int corner;
        double fraction;
    };
    const Case cases[] = {
        {{}, false, CameraLayout::pip, 3, 0.6}, // the portrait format's own camera size
        {{{"recordingLayout", "split"}, {"recordingCorner", "1"}, {"recordingCameraSize", "0.4"}},
         false,
         CameraLayout::split,
         1,
         0.4},
        {{{"recordingLayout", "Split"}, {"recordingCorner", "left"}, {"recordingCameraSize", "0"}},
         false,
         CameraLayout::pip,
         3,
         0.6},
        {{{"recordingCorner", 0}, {"recordingCameraSize", -0.5}}, false, CameraLayout::pip, 0, 0.6},
        {{{"recordingCorner", "2.5"}, {"recordingCameraSize", "abc"}}, false, CameraLayout::pip, 3, 0.6},
        // While recording the layout is the one last switched to, not the setting.
        {{{"recordingLayout", "split"}}, true, CameraLayout::camera, 3, 0.6},
    };
    for (const Case& c : cases) {
        FakeRecordingModel model;
        setInputs(model, true, false, false);
        for (auto it = c.settings.begin(); it != c.settings.end(); ++it) {
            if (it.value().typeId() == QMetaType::QString)
                model.settingsValue.setString(it.key(), it.value().toString());
            else if (it.value().typeId() == QMetaType::Int)
                model.settingsValue.setInteger(it.key(), it.value().toInt());
            else
                model.settingsValue.setReal(it.key(), it.value().toDouble());
        }
        model.layoutValue = CameraLayout::camera;
        auto overlay = regionOverlay(model, CaptureFormat::portrait);
        overlay->prepare();
        if (c.recording) {
            overlay->confirm();
            model.recordingValue = true;
        }
        const RecordingLayoutPreview preview = RecordingControls::inputsOf(*overlay).preview;
        const std::string at = QJsonDocument::fromVariant(c.settings).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_EQ(preview.layout, c.layout) << at;
        EXPECT_EQ(preview.corner, c.corner) << at;
        EXPECT_DOUBLE_EQ(preview.fraction, c.fraction) << at;
    }
}

TEST(RecordingControlsView, DeviceRowsShowTheLiveInputs)
{
    FakeRecordingModel model;
    setInputs(model, false, true, true);
    auto overlay = regionOverlay(model);
    overlay->prepare();
    RecordingControlsView view(*overlay);
    view.show();
    auto* preview = view.findChild<RecordingLayoutPreviewView*>();
    ASSERT_TRUE(preview);
    const auto meters = view.findChildren<InputLevelMeterView*>();
    ASSERT_EQ(meters.size(), 2);
    InputLevelMeterView* microphone = meters[0]->meter().title == "Input" ? meters[0] : meters[1];
    InputLevelMeterView* computer = meters[0] == microphone ? meters[1] : meters[0];
    EXPECT_EQ(computer->meter().title, QStringLiteral("Computer audio"));

    // Only the microphone while framing: no thumbnail, no computer audio yet.
    EXPECT_FALSE(preview->isVisible());
    EXPECT_TRUE(microphone->isVisible());
    EXPECT_TRUE(shows(view, QStringLiteral("Microphone")));
    EXPECT_FALSE(computer->isVisible());
    QAccessibleInterface* readOut = QAccessible::queryAccessibleInterface(microphone);
    ASSERT_TRUE(readOut);
    EXPECT_EQ(readOut->text(QAccessible::Name), QStringLiteral("Microphone input level"));

    model.microphoneValue = 0.5;
    emit model.inputsChanged();
    EXPECT_EQ(microphone->meter().valueText(), QStringLiteral("-30 dB"));

    overlay->confirm();
    model.recordingValue = true;
    model.systemValue = 1;
    emit model.stateChanged();
    EXPECT_TRUE(computer->isVisible());
    EXPECT_EQ(computer->meter().valueText(), QStringLiteral("0 dB"));

    // Neither camera nor microphone: no device row at all.
    setInputs(model, false, false, false);
    emit model.stateChanged();
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(microphone->isVisible());
    EXPECT_FALSE(shows(view, QStringLiteral("Microphone")));
}

TEST(RecordingControlsView, CameraThumbnailAndLayoutMenu)
{
    FakeRecordingModel model;
    setInputs(model, true, false, false);
    model.settingsValue.setString("recordingLayout", "screenPip");
    auto overlay = regionOverlay(model);
    overlay->prepare();
    RecordingControlsView view(*overlay);
    view.show();
    auto* preview = view.findChild<RecordingLayoutPreviewView*>();
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->size(), QSize(144, 81));
    EXPECT_EQ(preview->preview().layout, CameraLayout::screenPip);
    EXPECT_FALSE(preview->preview().image); // "Camera starting…" until a picture comes
    auto* menu = view.findChild<QToolButton*>();
    ASSERT_TRUE(menu);
    EXPECT_FALSE(menu->isVisible()); // only while recording

    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::green);
    model.cameraValue = picture;
    emit model.inputsChanged();
    ASSERT_TRUE(preview->preview().image);
    EXPECT_EQ(preview->preview().image->pixel(0, 0), picture.pixel(0, 0));

    overlay->confirm();
    model.recordingValue = true;
    model.layoutValue = CameraLayout::pip;
    emit model.stateChanged();
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->toolTip(), QStringLiteral("Camera layout"));
    EXPECT_EQ(preview->preview().layout, CameraLayout::pip);
    QStringList titles;
    for (QAction* action : menu->menu()->actions())
        titles << action->text();
    EXPECT_EQ(titles, (QStringList{"Screen", "Picture in picture", "Camera", "Split", "Screen in corner"}));
    menu->menu()->actions()[3]->trigger();
    EXPECT_EQ(model.calls, QStringList{"switchLayout split"});
    EXPECT_EQ(preview->preview().layout, CameraLayout::split);
    EXPECT_TRUE(menu->menu()->actions()[3]->isChecked());
    EXPECT_FALSE(menu->menu()->actions()[1]->isChecked());
}

TEST(VideoGuideControls, ButtonsAndTextsFollowTheGuide)
{
    FakeStepGuideRecording guide;
    guide.problemValue = QStringLiteral("The guide file cannot be written.");
    VideoGuideControls c = VideoGuideControls::of(guide, false);
    EXPECT_FALSE(c.guideRecording);
    EXPECT_TRUE(c.canStart);
    EXPECT_EQ(c.problem, guide.problemValue);

    guide.recordingValue = true;
    c = VideoGuideControls::of(guide, false);
    EXPECT_EQ(c.count, QStringLiteral("Step guide: 0 saved"));
    EXPECT_EQ(c.progress, QStringLiteral("Click inside the selected area, or choose Add step."));
    EXPECT_EQ(c.problem, guide.problemValue);
    guide.steps = 1;
    EXPECT_TRUE(VideoGuideControls::of(guide, false).progress.isEmpty());
    guide.pendingValue = 3;
    EXPECT_EQ(VideoGuideControls::of(guide, false).progress, QStringLiteral("Saving 3 captured actions…"));

    c = VideoGuideControls::of(guide, true); // video paused
    EXPECT_FALSE(c.canStart || c.canAddStep || c.canPause);
    EXPECT_TRUE(c.canFinish);
    guide.pausedValue = true;
    c = VideoGuideControls::of(guide, false);
    EXPECT_FALSE(c.canAddStep);
    EXPECT_EQ(c.pauseTitle, QStringLiteral("Resume guide"));
    guide.finishingValue = true;
    c = VideoGuideControls::of(guide, false);
    EXPECT_FALSE(c.canStart || c.canAddStep || c.canPause || c.canFinish);
}

TEST(VideoGuideControlsView, CallsTheGuideAndFollowsItsSignal)
{
    FakeStepGuideRecording guide;
    int starts = 0;
    VideoGuideControlsView view(&guide, [&] { ++starts; });
    ASSERT_TRUE(button(view, "Start a step guide…"));
    button(view, "Start a step guide…")->click();
    EXPECT_EQ(starts, 1);
    view.setVideoPaused(true);
    EXPECT_FALSE(button(view, "Start a step guide…")->isEnabled());
    view.setVideoPaused(false);

    guide.recordingValue = true;
    emit guide.changed();
    EXPECT_FALSE(button(view, "Start a step guide…"));
    EXPECT_TRUE(shows(view, QStringLiteral("Step guide: 0 saved")));
    button(view, "Add step")->click();
    button(view, "Pause guide")->click();
    button(view, "Finish guide")->click();
    EXPECT_EQ(guide.calls, (QStringList{"addManualStep", "togglePause", "finishRecording"}));
}

// The guide's problem may quote a file's name or another program's words.
TEST(VideoGuideControlsView, TheGuidesProblemShowsAsWritten)
{
    QTemporaryDir folder;
    PipeTrap trap(folder.filePath("trap"));
    ASSERT_TRUE(trap.made());
    const QStringList problems = textsThatLookLikeHtml(folder.filePath("trap"));
    FakeStepGuideRecording guide;
    VideoGuideControlsView view(&guide, [] {});
    view.show();
    for (const QString& problem : problems) {
        guide.problemValue = problem;
        emit guide.changed();
        QStringList shown;
        for (QLabel* label : view.findChildren<QLabel*>())
            if (label->isVisibleTo(&view))
                shown.append(shownText(label));
        EXPECT_TRUE(shown.contains(problem)) << shown.join(" | ").toStdString();
    }
    EXPECT_FALSE(trap.opened());
}

} // namespace

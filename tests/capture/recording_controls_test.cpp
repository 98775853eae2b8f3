// The recording controls and the step-guide row: texts, enabled buttons and exact pixel entry,
// through the logic and through the widgets.
#include "capture/recording_controls.h"
#include "capture/recording_controls_view.h"
#include "capture/recording_overlay.h"
#include "capture/video_guide_controls.h"
#include "capture/video_guide_controls_view.h"
#include "support/fake_recording_model.h"
#include "support/fake_step_guide_recording.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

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

} // namespace

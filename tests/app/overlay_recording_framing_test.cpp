// Framing a recording with the real overlay over the application model: what Record and
// Cancel hand to the recording flow, and the model's state as the overlay reads it.
#include "app/overlay_recording_framing.h"
#include "app_model_fixture.h"
#include "capture/framing_controls_panel.h"
#include "recording_spy.h"
#include "support/run_task.h"

#include <QApplication>
#include <QPushButton>

namespace {

class OverlayFraming : public AppModelFixture {
protected:
    void SetUp() override
    {
        AppModelFixture::SetUp();
        AppModel::Services services;
        services.recording = &recording;
        makeModel(captureFolder, services);
        source.region = CaptureRegion{1, QRectF(screen.content.displays[0].frame), 1.0};
        framing = std::make_unique<OverlayRecordingFraming>(*model, screen, nullptr, screen.content, source,
                                                            CaptureFormat::free, true);
    }
    QPushButton* button(const QString& text) const
    {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<FramingControlsPanel*>(window); panel && panel->isVisible())
                for (QPushButton* b : panel->findChildren<QPushButton*>())
                    if (b->text() == text && b->isVisible())
                        return b;
        return nullptr;
    }

    RecordingSpy recording;
    CaptureSource source;
    std::unique_ptr<OverlayRecordingFraming> framing;
};

TEST_F(OverlayFraming, RecordHandsTheSourceOverAndTheOverlayStaysOnTheDisplay)
{
    Task<std::optional<CaptureSource>> framed = framing->prepare();
    QPushButton* record = button("Record");
    ASSERT_NE(record, nullptr) << "the controls panel did not show Record";
    record->click();
    const std::optional<CaptureSource> result = runTask(framed);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->region, source.region);
    EXPECT_FALSE(framing->sourceUnavailable());
    EXPECT_EQ(framing->format(), CaptureFormat::free);
    // The screen the overlay sees is the display, found by its name.
    EXPECT_EQ(framing->overlay().sourceScreenRect(), std::optional(QRectF(screen.content.displays[0].frame)));
    EXPECT_TRUE(recording.calls.isEmpty());
    framing->close();
    EXPECT_FALSE(framing->overlay().isShown());
}

// While framing, Cancel ends the set-up through the framing's empty answer alone; once the
// countdown runs, it is the flow's cancel that stops it.
TEST_F(OverlayFraming, CancelReachesTheFlowOnlyOnceTheFramingHasAnswered)
{
    Task<std::optional<CaptureSource>> framed = framing->prepare();
    QPushButton* cancel = button("Cancel");
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    EXPECT_EQ(runTask(framed), std::nullopt);
    EXPECT_FALSE(framing->overlay().isShown());
    EXPECT_TRUE(recording.calls.isEmpty());

    framing =
        std::make_unique<OverlayRecordingFraming>(*model, screen, nullptr, screen.content, source, CaptureFormat::free,
                                                  true);
    framed = framing->prepare();
    framing->overlay().confirm();
    ASSERT_TRUE(runTask(framed).has_value());
    model->setCountdown(3);
    framing->overlay().cancel();
    EXPECT_EQ(recording.calls, QStringList{"cancel"});
}

TEST_F(OverlayFraming, TheOverlayReadsTheModelAndAsksTheFlow)
{
    RecordingModel* seen = framing->overlay().model();
    ASSERT_NE(seen, nullptr);
    int changed = 0;
    int inputs = 0;
    QObject scope; // the framing outlives this test: its connections end with the counters
    QObject::connect(seen, &RecordingModel::stateChanged, &scope, [&] { ++changed; });
    model->setRecording(true);
    model->setPaused(true);
    model->setBusy(true);
    model->setCountdown(2);
    model->setElapsed(4.5);
    model->setActiveLayout(CameraLayout::split);
    EXPECT_EQ(changed, 6);
    EXPECT_EQ(seen->activeLayout(), CameraLayout::split);
    EXPECT_EQ(&seen->settings(), &model->defaults());
    EXPECT_TRUE(seen->recording());
    EXPECT_TRUE(seen->paused());
    EXPECT_TRUE(seen->busy());
    EXPECT_EQ(seen->countdown(), 2);
    EXPECT_EQ(seen->elapsed(), 4.5);

    QObject::connect(seen, &RecordingModel::inputsChanged, &scope, [&] { ++inputs; });
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    model->setCameraPreview(picture);
    model->setMicrophoneLevel(0.25);
    model->setSystemLevel(0.75);
    EXPECT_EQ(inputs, 3);
    EXPECT_EQ(changed, 6); // the inputs leave the rest of the controls alone
    EXPECT_EQ(seen->cameraPreview(), picture);
    EXPECT_EQ(seen->microphoneLevel(), 0.25);
    EXPECT_EQ(seen->systemLevel(), 0.75);

    seen->togglePause();
    seen->stopRecording();
    seen->switchLayout(CameraLayout::pip);
    seen->startVideoGuide();
    EXPECT_EQ(recording.calls, QStringList({"pause", "stop", "layout pip", "video guide"}));
}

} // namespace

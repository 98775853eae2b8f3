// Step guides beside recordings and from the capture panel, on the real recorder with the
// test's frames, a real library and real guide files in temporary folders.
#include "app/guide_recording_flow.h"
#include "app/recording_flow.h"

#include "app_model_fixture.h"
#include "capture/recorder.h"
#include "capture/recording_click_monitor.h"
#include "guides/fake_guide_file_asker.h"
#include "guides/guide_accessibility.h"
#include "guides/guide_file.h"
#include "guides/guide_input_monitor.h"
#include "guides/manual_clock.h"
#include "guides/step_guide_recorder.h"
#include "model/json_codec.h"
#include "platform/accessibility_status.h"
#include "platform/host_clock.h"
#include "platform/video_frames.h"
#include "support/fake_accessibility_tree.h"
#include "support/fake_device_capture.h"
#include "support/fake_key_presses.h"
#include "support/fake_language_model.h"
#include "support/fake_pointer_clicks.h"
#include "support/fake_screen_stream.h"
#include "support/fake_track_files.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class TrustedDesktop final : public AccessibilityStatus {
public:
    bool enabled = true;
    State state() override { return enabled ? State::on : State::off; }
    bool enable() override { return enabled; }
};

class PlainFrames final : public VideoFrames {
public:
    QImage frame(const QString&, double, QSize bounds) override
    {
        QImage image(bounds, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        return image;
    }
};

class GuideBesideRecording : public AppModelFixture {
protected:
    void SetUp() override
    {
        AppModelFixture::SetUp();
        defaults.setString("captureTarget", "display");
        defaults.setBool("microphoneEnabled", false);
        defaults.setInteger("countdown", 0);
        guides = std::make_unique<StepGuideRecorder>(&asker, StepGuideServices{defaults, language, accessibility});
        guides->setRecordingServices({clickMonitor, typing,
                                      [this](CaptureSource source) { return capture.screenshot(source); }, nullptr,
                                      [this]() -> std::unique_ptr<QObject> {
                                          ++panels;
                                          return std::make_unique<QObject>();
                                      }});
        RecordingFlow::Services services;
        services.capture = &capture;
        services.devices = &devices;
        services.frames = &frames;
        services.guides = guides.get();
        services.makeRecorder = [this] {
            return std::make_unique<Recorder>(
                RecorderServices{capture, streams, screen, devices, files, videoClicks, {}, 0});
        };
        flow = std::make_unique<RecordingFlow>(*model, services);
        model->setRecordingActions(flow.get());
        guideFlow = std::make_unique<GuideRecordingFlow>(*model, *guides);
        model->setGuideActions(guideFlow.get());
        asker.location = guideFolder.filePath("Walkthrough.kelvguide");
    }
    void TearDown() override
    {
        guideFlow.reset();
        flow.reset();
        model.reset();
        guides.reset();
    }

    void startAndWait()
    {
        model->startRecording();
        ASSERT_TRUE(waitUntil([this] { return model->recording() || !model->busy(); }, 5000));
    }
    void grabFrames(int count = 3)
    {
        for (int i = 0; i < count; ++i) {
            QImage image(64, 48, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::darkCyan);
            ASSERT_TRUE(streams.last->push(MediaSample::video(image, hostTime(), 1.0 / 30)));
            spin(20);
        }
    }
    void stopAndWait()
    {
        model->stopRecording();
        ASSERT_TRUE(waitUntil([this] { return !model->recording() && !model->busy(); }, 5000));
    }
    void togglePauseAndWait()
    {
        const bool was = model->paused();
        model->togglePause();
        ASSERT_TRUE(waitUntil([&] { return model->paused() != was && !model->busy(); }));
    }
    // A press on the display, seen by the guide's watcher and the video's.
    void pressBoth(QPointF at)
    {
        PointerClick press;
        press.position = at;
        press.time = hostTime();
        ASSERT_TRUE(guideClicks.press(press));
        ASSERT_TRUE(videoClicks.press(press));
    }
    StepGuide savedGuide() const
    {
        QFile file(guideFolder.filePath("Walkthrough.kelvguide"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return Json::decode<StepGuide>(file.readAll());
    }
    int guidePanelsAsked() const { return int(asker.panels.size()); }

    QTemporaryDir guideFolder;
    FakeGuideFileAsker asker;
    TrustedDesktop desktop;
    GuideAccessibility accessibility{desktop, &asker};
    FakeLanguageModel language;
    FakePointerClicks guideClicks;
    FakeKeyPresses keys;
    FakeAccessibilityTree tree;
    ManualClock clock;
    RecordingClickMonitor clickMonitor{guideClicks, screen};
    GuideInputMonitor typing{tree, keys, screen, clock.after()};
    std::unique_ptr<StepGuideRecorder> guides;
    int panels = 0;

    FakeScreenStreams streams;
    FakeDeviceCapture devices;
    FakeTrackFiles files;
    FakePointerClicks videoClicks;
    PlainFrames frames;
    std::unique_ptr<RecordingFlow> flow;
    std::unique_ptr<GuideRecordingFlow> guideFlow;
};

TEST_F(GuideBesideRecording, ClicksBecomeStepsAndTheSavedRecordingLinksTheGuide)
{
    model->setVideoGuideEnabled(true);
    startAndWait();
    ASSERT_TRUE(model->recording()) << model->error().toStdString();
    EXPECT_EQ(guidePanelsAsked(), 1);
    EXPECT_TRUE(guides->recording());
    EXPECT_EQ(panels, 0); // no floating panel beside a video
    grabFrames();
    pressBoth(QPointF(40, 30));
    ASSERT_TRUE(waitUntil([&] { return guides->guide().steps.size() == 1 && guides->pendingActions() == 0; }));
    pressBoth(QPointF(100, 80));
    ASSERT_TRUE(waitUntil([&] { return guides->guide().steps.size() == 2 && guides->pendingActions() == 0; }));
    const std::optional<QByteArray> bookmark = guides->guideBookmark();
    stopAndWait();

    EXPECT_FALSE(guides->recording());
    EXPECT_EQ(savedGuide().steps.size(), 2);
    // The pictures come from the video's frames.
    EXPECT_EQ(QImage::fromData(savedGuide().steps[0].imagePNG).pixelColor(1, 1), QColor(Qt::darkCyan));
    ASSERT_EQ(library->projects().size(), 1);
    const CaptureProject saved = library->projects().first();
    EXPECT_EQ(saved.guideBookmark, bookmark);
    // The video kept its own click track beside the guide's.
    ASSERT_TRUE(saved.clicks);
    EXPECT_EQ(saved.clicks->size(), 2);
}

TEST_F(GuideBesideRecording, ACancelledSavePanelRecordsNothingAndSaysNothing)
{
    model->setVideoGuideEnabled(true);
    asker.location.reset();
    startAndWait();
    EXPECT_EQ(guidePanelsAsked(), 1);
    EXPECT_FALSE(model->recording());
    EXPECT_FALSE(model->busy());
    EXPECT_FALSE(guides->recording());
    EXPECT_TRUE(model->error().isNull());
    EXPECT_NE(model->notice(), "Recording canceled.");
    EXPECT_FALSE(streams.settings); // no recorder ran
    EXPECT_TRUE(QDir(captureFolder + "/Recordings").entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(GuideBesideRecording, AVideoPauseCarriesOnlyTheGuideItPaused)
{
    model->setVideoGuideEnabled(true);
    startAndWait();
    ASSERT_TRUE(model->recording());
    togglePauseAndWait();
    EXPECT_TRUE(guides->paused());
    togglePauseAndWait();
    EXPECT_FALSE(guides->paused());

    // Paused by the user first, the guide stays paused after the video resumes.
    guides->togglePause();
    togglePauseAndWait();
    togglePauseAndWait();
    EXPECT_FALSE(model->paused());
    EXPECT_TRUE(guides->paused());
    stopAndWait();
    EXPECT_FALSE(guides->recording());
}

TEST_F(GuideBesideRecording, StartingAGuideDuringARecordingIsRefusedWhenItCannotRun)
{
    startAndWait();
    ASSERT_TRUE(model->recording());
    EXPECT_FALSE(guides->recording());

    // Paused: nothing is asked.
    togglePauseAndWait();
    model->startVideoGuide();
    EXPECT_EQ(guidePanelsAsked(), 0);
    togglePauseAndWait();
    // Busy: nothing is asked.
    model->setBusy(true);
    model->startVideoGuide();
    EXPECT_EQ(guidePanelsAsked(), 0);
    model->setBusy(false);
    // The save panel cancelled: no guide.
    asker.location.reset();
    model->startVideoGuide();
    EXPECT_EQ(guidePanelsAsked(), 1);
    EXPECT_FALSE(guides->recording());

    asker.location = guideFolder.filePath("Walkthrough.kelvguide");
    model->startVideoGuide();
    EXPECT_EQ(guidePanelsAsked(), 2);
    EXPECT_TRUE(guides->recording());
    // Already guiding: nothing more is asked.
    model->startVideoGuide();
    EXPECT_EQ(guidePanelsAsked(), 2);
    const std::optional<QByteArray> bookmark = guides->guideBookmark();
    grabFrames(2);
    stopAndWait();
    EXPECT_FALSE(guides->recording());
    ASSERT_EQ(library->projects().size(), 1);
    EXPECT_EQ(library->projects().first().guideBookmark, bookmark);
}

TEST_F(GuideBesideRecording, AGuideFromTheCapturePanelRecordsWithItsPanelAndEndsOnTheGuidePage)
{
    int shown = 0;
    QObject scope; // the model outlives this test: its connection ends with the counter
    QObject::connect(model.get(), &AppModel::showStepGuideChanged, &scope, [&] { shown += model->showStepGuide(); });
    model->startStepGuideRecording(false);
    ASSERT_TRUE(waitUntil([&] { return guides->recording(); }));
    EXPECT_TRUE(model->busy());
    EXPECT_EQ(panels, 1);
    const int before = presented;
    guides->finishRecording();
    EXPECT_FALSE(guides->recording());
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(presented, before + 1);
}

TEST_F(GuideBesideRecording, AGuideThatCannotStartFromTheCapturePanelSaysWhy)
{
    struct Case {
        const char* name;
        bool trusted;
        bool panelAnswered;
        bool error;
    };
    const Case cases[] = {
        {"untrusted desktop", false, true, true},
        {"save panel cancelled", true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model->setError(QString());
        guides->setProblem(QString());
        desktop.enabled = c.trusted;
        if (!c.panelAnswered)
            asker.location.reset();
        model->startStepGuideRecording(false);
        EXPECT_FALSE(model->busy());
        EXPECT_FALSE(guides->recording());
        EXPECT_EQ(!model->error().isEmpty(), c.error) << model->error().toStdString();
    }
}

} // namespace

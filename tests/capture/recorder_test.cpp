// The recorder's routing of samples, pauses, clicks and checkpoints, with sources the test
// drives by hand.
#include "capture/capture_service.h"
#include "capture/recorder.h"
#include "model/json_codec.h"
#include "platform/host_clock.h"
#include "platform/memory_defaults.h"
#include "support/event_wait.h"
#include "support/fake_device_capture.h"
#include "support/fake_pointer_clicks.h"
#include "support/fake_screen_capture.h"
#include "support/fake_screen_stream.h"
#include "support/fake_track_files.h"
#include "support/run_task.h"
#include "support/thrown_message.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <limits>
#include <utility>

namespace {

// Devices in memory hand out only what a test pushes: nothing to wait for.
constexpr int noSoundWait = 0;

const CaptureDevice camera{"cam-1", "Camera"};
const CaptureDevice microphone{"mic-1", "Microphone"};
const QString clicksLost = "Mouse click data could not be recorded. The video and audio are still available.";

CaptureSource displaySource()
{
    auto filter = std::make_shared<ContentFilter>();
    filter->display.displayID = 1;
    filter->display.frame = QRect(0, 0, 800, 600);
    filter->contentRect = QRectF(0, 0, 800, 600);
    CaptureSource source;
    source.filter = filter;
    source.region = CaptureRegion{1, QRectF(0, 0, 800, 600), 1.0};
    source.size = QSizeF(800, 600);
    return source;
}

CaptureSource windowSource()
{
    auto filter = std::make_shared<ContentFilter>();
    filter->kind = ContentFilter::Kind::window;
    CaptureSource source;
    source.filter = filter;
    source.region = CaptureRegion{0, QRectF(0, 0, 400, 300), 1.0};
    source.size = QSizeF(400, 300);
    source.windowID = 10;
    source.windowFrame = QRectF(100, 100, 400, 300);
    return source;
}

MediaSample frame(double time, QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    return MediaSample::video(image, time, 1.0 / 30);
}

class RecorderTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        devices.cameras = {camera};
        devices.microphones = {microphone};
    }

    void start(const CaptureSource& source, std::optional<QString> cameraID = std::nullopt,
               std::optional<QString> microphoneID = std::nullopt, bool systemAudio = false,
               std::optional<CaptureProject> project = std::nullopt)
    {
        runTask(recorder->start(source, dir.path(), cameraID, microphoneID, systemAudio, project));
    }
    // Hands a frame grabbed now to the recorder and waits until it is routed.
    void grab(double delay = 0)
    {
        ASSERT_TRUE(streams.last->push(frame(hostTime() + delay)));
        recorder->queue().drain();
    }
    void press(double time, QPointF at = {400, 300}, int button = 0)
    {
        ASSERT_TRUE(clicks.press(PointerClick{button, at, time, {}, false}));
        recorder->queue().drain();
    }
    FakeTrackFile* track(const QString& name) { return files.byName.value(name); }
    // A test's failure callback holds its locals; the recorder outlives them. Cleared on the
    // queue, where it is called.
    auto forgetFailuresAtEnd()
    {
        return qScopeGuard([this] {
            recorder->queue().post([r = recorder.get()] { r->onFailure = nullptr; });
            recorder->queue().drain();
        });
    }

    QTemporaryDir dir;
    FakeScreenCapture screen;
    FakeMediaAccess media;
    MemoryDefaults defaults;
    CaptureService service{screen, screen, media, defaults, [] { return CaptureVisibility::OwnProcess{}; }};
    FakeScreenStreams streams;
    FakeDeviceCapture devices;
    FakeTrackFiles files;
    FakePointerClicks clicks;
    std::unique_ptr<Recorder> recorder =
        std::make_unique<Recorder>(RecorderServices{service, streams, screen, devices, files, clicks, {}, noSoundWait});
};

TEST_F(RecorderTest, TheScreenAloneIsRecordedWithoutDevices)
{
    start(displaySource());
    EXPECT_TRUE(devices.log.isEmpty());
    ASSERT_TRUE(streams.settings);
    EXPECT_EQ(streams.settings->area, QRect(0, 0, 800, 600));
    EXPECT_FALSE(streams.settings->windowID);
    EXPECT_DOUBLE_EQ(streams.settings->frameInterval, 1.0 / 30);
    grab();
    grab();
    const Recorder::Result result = runTask(recorder->stop());
    EXPECT_EQ(result.files.keys(), QStringList{"screen"});
    EXPECT_EQ(result.files.value("screen").name, "screen.mov");
    EXPECT_GE(result.files.value("screen").offset, 0);
    EXPECT_LT(result.files.value("screen").offset, 0.5);
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(" | ").toStdString();
    EXPECT_EQ(files.created, 1);
    ASSERT_TRUE(track("screen.mov"));
    EXPECT_GE(track("screen.mov")->samples.size(), 2);
}

TEST_F(RecorderTest, ARegionIsGrabbedInEvenPixelsOfItsDisplay)
{
    CaptureSource source = displaySource();
    source.filter = std::make_shared<ContentFilter>(*source.filter);
    const_cast<ContentFilter&>(*source.filter).display.frame = QRect(1920, 0, 800, 600);
    source.region.rect = QRectF(10.5, 20, 301, 151);
    start(source);
    EXPECT_EQ(streams.settings->area, QRect(1930, 20, 302, 150));
}

TEST_F(RecorderTest, MissingOrRefusedDevicesFailTheStartWithTheirSentence)
{
    struct Case {
        const char* name;
        std::optional<QString> cameraID;
        std::optional<QString> microphoneID;
        std::function<void()> failure; // for the requested device's id
        QString message;
        QStringList opened; // devices opened before the failure
    };
    const auto refused = [](DeviceCapture::Refused::Part part) { return [part] { throw DeviceCapture::Refused(part); }; };
    const Case cases[] = {
        {"unknown camera", "nope", std::nullopt, {}, "The selected camera is not available. Choose another camera.", {}},
        {"no default camera", "", std::nullopt, {}, "The selected camera is not available. Choose another camera.", {}},
        {"camera input",
         "cam-1",
         std::nullopt,
         refused(DeviceCapture::Refused::input),
         "The selected camera could not be opened.",
         {"camera cam-1"}},
        {"camera output",
         "cam-1",
         std::nullopt,
         refused(DeviceCapture::Refused::output),
         "Camera recording is not supported by this device.",
         {"camera cam-1"}},
        {"camera error",
         "cam-1",
         std::nullopt,
         [] { throw KelvError("“Camera” could not be opened: busy."); },
         "“Camera” could not be opened: busy.",
         {"camera cam-1"}},
        {"unknown microphone",
         std::nullopt,
         "nope",
         {},
         "The selected microphone is no longer available. Choose another input.",
         {}},
        {"no default microphone", std::nullopt, "", {}, "The selected microphone is unavailable. Choose another input.", {}},
        {"microphone input",
         std::nullopt,
         "mic-1",
         refused(DeviceCapture::Refused::input),
         "The selected microphone could not be opened.",
         {"microphone mic-1"}},
        {"microphone output",
         std::nullopt,
         "mic-1",
         refused(DeviceCapture::Refused::output),
         "Microphone recording is not supported by this device.",
         {"microphone mic-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devices.failures.clear();
        devices.log.clear();
        if (c.failure)
            devices.failures.insert(c.cameraID ? *c.cameraID : *c.microphoneID, c.failure);
        Recorder failing(RecorderServices{service, streams, screen, devices, files, clicks, {}, noSoundWait});
        EXPECT_EQ(thrownMessage([&] {
                      runTask(failing.start(displaySource(), dir.path(), c.cameraID, c.microphoneID, false, {}));
                  }),
                  c.message);
        EXPECT_EQ(devices.log, c.opened);
    }
    EXPECT_EQ(files.created, 0);
}

TEST_F(RecorderTest, EmptyIdentifiersOpenTheDefaultDevicesAndComputerSound)
{
    devices.defaultCamera = camera;
    devices.defaultMicrophone = microphone;
    start(displaySource(), QString(), QString());
    EXPECT_EQ(devices.log, (QStringList{"camera cam-1", "microphone mic-1"}));
    ASSERT_TRUE(devices.askedFormat);
    EXPECT_EQ(devices.askedFormat->sampleRate, 48000);
    EXPECT_EQ(devices.askedFormat->channelsPerFrame, 1);
    EXPECT_EQ(devices.askedFormat->bitsPerChannel, 32);

    // Nothing from the camera, sound from the microphone.
    grab();
    const QByteArray pcm(4 * 480, '\0');
    ASSERT_TRUE(devices.microphone->push(AudioSample{0.5, *devices.askedFormat, pcm, hostTime()}));
    recorder->queue().drain();
    const Recorder::Result result = runTask(recorder->stop());
    EXPECT_EQ(result.files.keys(), (QStringList{"microphone", "screen"}));
    EXPECT_EQ(result.warnings, QStringList{"No usable samples were received from: camera."});
}

// A run of sound grabbed partly before the recording began keeps its part after the start,
// so the track begins at the recording's first moment rather than with the next run.
TEST_F(RecorderTest, SoundBegunBeforeTheStartKeepsItsPartAfterIt)
{
    // The recording begins somewhere between these two moments, however busy the machine.
    const double before = hostTime();
    start(displaySource(), std::nullopt, "mic-1");
    const double now = hostTime();
    ASSERT_TRUE(devices.askedFormat);
    const int frames = 48000 * 10; // ten seconds, begun half a second before the start was asked
    const double end = before - 0.5 + 10;
    const QByteArray pcm(4 * frames, '\0');
    ASSERT_TRUE(devices.microphone->push(AudioSample{7.0, *devices.askedFormat, pcm, before - 0.5}));
    recorder->queue().drain();
    grab();
    const Recorder::Result result = runTask(recorder->stop());
    ASSERT_TRUE(track("microphone.m4a"));
    ASSERT_EQ(track("microphone.m4a")->samples.size(), 1);
    const MediaSample& kept = track("microphone.m4a")->samples.front();
    EXPECT_LT(kept.audioFrameCount(), frames) << "the part before the start is cut";
    EXPECT_GE(kept.audioFrameCount(), qRound((end - now) * 48000) - 1) << "the part after the start is kept";
    EXPECT_LE(kept.audioFrameCount(), qRound((end - before) * 48000) + 1);
    EXPECT_NEAR(kept.timing.presentationTime + double(kept.audioFrameCount()) / 48000, end, 1e-4);
    ASSERT_TRUE(result.files.contains("microphone"));
    EXPECT_NEAR(result.files.value("microphone").offset, 0.0, 1e-4);
}

TEST_F(RecorderTest, ComputerSoundNeedsASoundServer)
{
    EXPECT_EQ(thrownMessage([&] { start(displaySource(), std::nullopt, std::nullopt, true); }),
              "Computer audio cannot be recorded: no sound server is running.");
}

TEST_F(RecorderTest, DeviceSamplesAreMovedOntoTheHostClock)
{
    start(displaySource(), "cam-1");
    const QImage picture(32, 24, QImage::Format_RGB32);
    const double host = hostTime() + 0.01;
    // The device's own clock counts from zero; its host time is what the file gets.
    ASSERT_TRUE(devices.camera->push(VideoSample{3.0, picture, host}));
    // One without a host time keeps its own times: before the recording began, so dropped.
    ASSERT_TRUE(devices.camera->push(VideoSample{4.0, picture, std::nullopt}));
    recorder->queue().drain();
    ASSERT_TRUE(track("camera.mov"));
    ASSERT_EQ(track("camera.mov")->samples.size(), 1);
    EXPECT_DOUBLE_EQ(*track("camera.mov")->sessionStart, host);

    grab();
    QString reported;
    recorder->onFailure = [&](const QString& message) { reported = message; };
    const auto forget = forgetFailuresAtEnd();
    ASSERT_TRUE(devices.camera->push(VideoSample{5.0, picture, std::numeric_limits<double>::quiet_NaN()}));
    recorder->queue().drain();
    EXPECT_EQ(reported, "The capture device returned an invalid timestamp.");
    grab(); // refused after the failure
    EXPECT_EQ(track("screen.mov")->samples.size(), 1);
    const Recorder::Result result = runTask(recorder->stop());
    EXPECT_EQ(result.warnings.value(0), "The capture device returned an invalid timestamp.");
    EXPECT_EQ(result.files.keys(), (QStringList{"camera", "screen"}));
    EXPECT_EQ(thrownMessage([&] {
                  Recorder again(RecorderServices{service, streams, screen, devices, files, clicks, {}, noSoundWait});
                  runTask(again.start(displaySource(), dir.path(), {}, {}, false, {}));
                  runTask(again.stop());
              }),
              "No screen frames were captured. Please check screen recording permission and try again.");
}

TEST_F(RecorderTest, APauseIsCutOutOfTheTimelineAndItsClicksDropped)
{
    start(displaySource());
    grab();
    const double firstWritten = track("screen.mov")->samples.front().timing.presentationTime;

    // The queue reads the clock somewhere between these bounds.
    const double pauseAsked = hostTime();
    runTask(recorder->pause(true));
    const double pauseDone = hostTime();
    runTask(recorder->pause(true)); // a second pause changes nothing
    const double standing = runTask(recorder->elapsed());
    spin(250);
    EXPECT_DOUBLE_EQ(runTask(recorder->elapsed()), standing);
    grab();
    press(hostTime());
    EXPECT_EQ(track("screen.mov")->samples.size(), 1);

    const double resumeAsked = hostTime();
    runTask(recorder->pause(false));
    const double resumeDone = hostTime();
    runTask(recorder->pause(false)); // a resume while running changes nothing
    press(resumeAsked - 0.1);        // seen before the resume
    const double now = hostTime();
    ASSERT_TRUE(streams.last->push(frame(now)));
    press(now, {200, 150}, 1);
    recorder->queue().drain();

    // Written with the pause taken out.
    ASSERT_EQ(track("screen.mov")->samples.size(), 2);
    const double written = track("screen.mov")->samples.back().timing.presentationTime;
    EXPECT_GE(now - written, resumeAsked - pauseDone);
    EXPECT_LE(now - written, resumeDone - pauseAsked);
    EXPECT_GT(written, firstWritten);
    EXPECT_GE(runTask(recorder->elapsed()), standing);

    const auto recorded = runTask(recorder->recordedClicks());
    ASSERT_TRUE(recorded);
    ASSERT_EQ(recorded->size(), 1);
    EXPECT_EQ(recorded->front().button, 1);
    EXPECT_DOUBLE_EQ(recorded->front().x, 0.25);
    EXPECT_DOUBLE_EQ(recorded->front().y, 0.25);
    EXPECT_GE(recorded->front().time, standing + (now - resumeDone) - 1e-9);
    EXPECT_LE(recorded->front().time, standing + (now - resumeAsked) + 1e-9);
}

// A busy machine leaves the queue behind: the stop is asked for while picture and sound
// grabbed before it and after it still wait there, and the queue gets to it later than the
// start took. The recording ends at the asking, not when the queue gets to the stop: what
// came before is kept, what came after is not.
TEST_F(RecorderTest, TheRecordingEndsWhenTheStopIsAskedForHoweverFarBehindTheQueueIs)
{
    const double startAsked = hostTime();
    start(displaySource(), std::nullopt, "mic-1");
    const double started = hostTime();
    ASSERT_TRUE(devices.askedFormat);
    grab();
    // Longer than the shortest file a track can end.
    ASSERT_TRUE(waitUntil([&] { return hostTime() > started + 0.01; }));
    std::promise<void> held;
    bool released = false;
    const auto release = [&] {
        if (!std::exchange(released, true))
            held.set_value();
    };
    const auto releaseAtEnd = qScopeGuard(release);
    recorder->queue().post([queued = held.get_future().share()] { queued.wait(); });

    const double grabbed = hostTime();
    const Task<Recorder::Result> stopping = recorder->stop();
    const double stopAsked = hostTime(); // the stop reads the clock before it returns
    ASSERT_TRUE(streams.last->push(frame(grabbed)));
    ASSERT_TRUE(streams.last->push(frame(stopAsked + 0.01)));
    // Two seconds of sound, begun before the start and going on past the stop.
    const QByteArray pcm(4 * 2 * 48000, '\0');
    ASSERT_TRUE(devices.microphone->push(AudioSample{3.0, *devices.askedFormat, pcm, startAsked - 0.5}));
    ASSERT_TRUE(waitUntil([&] { return hostTime() > stopAsked + (started - startAsked) + 0.02; }));
    release();
    const Recorder::Result result = runTask(stopping);

    EXPECT_GE(result.duration, grabbed - started);
    EXPECT_LE(result.duration, stopAsked - startAsked);
    const FakeTrackFile* screen = track("screen.mov");
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->sessionEnd);
    const double end = *screen->sessionEnd;
    EXPECT_GE(end, grabbed);
    EXPECT_LE(end, stopAsked + 1e-9);
    ASSERT_EQ(screen->samples.size(), 2) << "the frame grabbed after the stop is left out";
    EXPECT_DOUBLE_EQ(screen->samples.back().timing.presentationTime, grabbed);

    const FakeTrackFile* sound = track("microphone.m4a");
    ASSERT_TRUE(sound);
    ASSERT_EQ(sound->samples.size(), 1);
    const MediaSample& kept = sound->samples.front();
    EXPECT_GE(kept.timing.presentationTime, startAsked);
    EXPECT_LE(kept.timing.presentationTime, started);
    EXPECT_NEAR(kept.timing.presentationTime + double(kept.audioFrameCount()) / 48000, end, 1.0 / 48000)
        << "the sound ends with the picture";
    ASSERT_TRUE(sound->sessionEnd);
    EXPECT_DOUBLE_EQ(*sound->sessionEnd, end);
}

TEST_F(RecorderTest, TheCheckpointIsWrittenFromTheSamplesAtMostEveryTwoSeconds)
{
    CaptureProject project("Walkthrough", "video", 800, 600);
    const QString checkpoint = dir.filePath("recording-in-progress.json");
    start(displaySource(), std::nullopt, std::nullopt, false, project);
    EXPECT_FALSE(QFile::exists(checkpoint)); // nothing written yet
    grab();
    QFile file(checkpoint);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    EXPECT_FALSE(text.contains('\n')); // compact
    const CaptureProject written = Json::fromValue<CaptureProject>(Json::parse(text));
    EXPECT_EQ(written.id, project.id);
    EXPECT_EQ(written.name, "Walkthrough");
    EXPECT_DOUBLE_EQ(written.edits.end, written.duration);
    EXPECT_LT(written.duration, 1.0);
    ASSERT_TRUE(written.screen);
    EXPECT_EQ(written.screen->name, "screen.mov");
    EXPECT_FALSE(written.camera);
    ASSERT_TRUE(written.clicks); // watched, none yet
    EXPECT_TRUE(written.clicks->isEmpty());

    // Within two seconds the next frames leave it alone.
    ASSERT_TRUE(QFile::remove(checkpoint));
    grab();
    EXPECT_FALSE(QFile::exists(checkpoint));
}

TEST_F(RecorderTest, WithoutClickWatchingTheCheckpointHasNoClicksAndStopWarns)
{
    clicks.available = false;
    start(displaySource(), std::nullopt, std::nullopt, false, CaptureProject("No clicks", "video", 800, 600));
    grab();
    QFile file(dir.filePath("recording-in-progress.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(Json::parse(file.readAll()).toObject().contains("clicks"));
    EXPECT_FALSE(runTask(recorder->recordedClicks()));
    const Recorder::Result result = runTask(recorder->stop());
    EXPECT_EQ(result.warnings, QStringList{clicksLost});
}

TEST_F(RecorderTest, AStreamEndedByTheSystemKeepsWhatWasWritten)
{
    QStringList reported;
    recorder->onFailure = [&](const QString& message) { reported.append(message); };
    const auto forget = forgetFailuresAtEnd();
    start(displaySource());
    grab();
    ASSERT_TRUE(streams.last->end("The display was disconnected."));
    recorder->queue().drain();
    grab();
    EXPECT_EQ(reported, QStringList{"The display was disconnected."});
    EXPECT_EQ(track("screen.mov")->samples.size(), 1);
    const Recorder::Result result = runTask(recorder->stop());
    EXPECT_TRUE(result.files.contains("screen"));
    EXPECT_EQ(result.warnings.value(0), "The display was disconnected.");
}

TEST_F(RecorderTest, AWindowRecordingSkipsFramesWhileTheWindowIsResizedOrGone)
{
    screen.frames.insert(10, QRectF(100, 100, 400, 300));
    start(windowSource());
    EXPECT_EQ(streams.settings->windowID, 10u);
    struct Step {
        std::optional<QRectF> frame;
        bool written;
    };
    const Step steps[] = {{QRectF(100, 100, 400, 300), true},  {QRectF(120, 90, 402, 300), false},
                          {QRectF(100, 100, 401, 299), true},  {std::nullopt, false},
                          {QRectF(100, 100, 400, 298), false}, {QRectF(0, 0, 400, 300), true}};
    qsizetype expected = 0;
    for (const Step& step : steps) {
        if (step.frame)
            screen.frames.insert(10, *step.frame);
        else
            screen.frames.remove(10);
        grab();
        expected += step.written ? 1 : 0;
        ASSERT_EQ(track("screen.mov") ? track("screen.mov")->samples.size() : 0, expected);
    }
}

TEST_F(RecorderTest, AGuideScreenshotIsTheLastWrittenFrame)
{
    CaptureSource source = windowSource();
    source.windowCrop = QRectF(0, 0.5, 1, 0.5); // the lower half
    screen.frames.insert(10, QRectF(100, 100, 400, 300));
    start(source);
    EXPECT_EQ(thrownMessage([&] { runTask(recorder->guideScreenshot()); }),
              "Waiting for a video frame. Try Add step after recording starts.");
    ASSERT_TRUE(streams.last->push(frame(hostTime(), QSize(400, 300))));
    recorder->queue().drain();
    const QImage shot = runTask(recorder->guideScreenshot());
    EXPECT_EQ(shot.size(), QSize(400, 150)); // cropped to the recorded size
}

} // namespace

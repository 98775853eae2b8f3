// The recording flow from the start request to the saved package, with the recorder's
// sources played by the test and a real library in a temporary capture folder.
#include "app/recording_flow.h"

#include "app/recording_framing.h"
#include "app_model_fixture.h"
#include "capture/recorder.h"
#include "library/project_file.h"
#include "model/json_codec.h"
#include "platform/completion.h"
#include "platform/host_clock.h"
#include "platform/video_frames.h"
#include "support/fake_device_capture.h"
#include "support/fake_pointer_clicks.h"
#include "support/fake_screen_stream.h"
#include "support/fake_track_files.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Devices in memory hand out only what a test pushes: nothing to wait for.
constexpr int noSoundWait = 0;

class FakeVideoFrames final : public VideoFrames {
public:
    QImage frame(const QString& path, double seconds, QSize bounds) override
    {
        asked = {path, seconds, bounds};
        QImage image(bounds, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        return image;
    }
    struct Ask {
        QString path;
        double seconds = 0;
        QSize bounds;
    };
    std::optional<Ask> asked;
};

class RecordingFlowTest : public AppModelFixture {
protected:
    void SetUp() override
    {
        AppModelFixture::SetUp();
        defaults.setString("captureTarget", "display");
        defaults.setBool("microphoneEnabled", false);
        defaults.setInteger("countdown", 0);
        makeFlow(true);
        QObject::connect(model.get(), &AppModel::countdownChanged, [this] { countdowns.append(model->countdown()); });
        QObject::connect(model.get(), &AppModel::noticeChanged, [this] {
            if (model->notice() == RecordingFlow::savedNotice)
                ++saves;
        });
    }
    void TearDown() override
    {
        flow.reset();
        model.reset();
    }

    void makeFlow(bool trayIcon)
    {
        RecordingFlow::Services services;
        services.capture = &capture;
        services.devices = &devices;
        services.frames = &frames;
        services.makeRecorder = [this] {
            return std::make_unique<Recorder>(RecorderServices{capture, streams, screen, devices, files, clicks, {}, noSoundWait});
        };
        services.trayIcon = trayIcon;
        flow = std::make_unique<RecordingFlow>(*model, services);
        model->setRecordingActions(flow.get());
    }
    void startAndWait()
    {
        model->startRecording();
        ASSERT_TRUE(waitUntil([this] { return model->recording() || !model->busy(); }, 5000));
        ASSERT_TRUE(model->recording()) << model->error().toStdString();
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
    // Every package folder under Recordings.
    QStringList packages() const
    {
        return QDir(captureFolder + "/Recordings").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }
    QString package() const { return captureFolder + "/Recordings/" + packages().value(0); }
    QJsonObject checkpoint() const
    {
        QFile file(package() + "/" + ProjectFile::checkpoint);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    FakeScreenStreams streams;
    FakeDeviceCapture devices;
    FakeTrackFiles files;
    FakePointerClicks clicks;
    FakeVideoFrames frames;
    std::unique_ptr<RecordingFlow> flow;
    QList<int> countdowns;
    int saves = 0;
};

TEST_F(RecordingFlowTest, ARecordingIsSetUpSavedAndListedWithoutItsCheckpoint)
{
    defaults.setString("recordingLayout", "split"); // no camera: the layout is the screen's
    defaults.setReal("recordingCameraSize", 0);
    startAndWait();
    EXPECT_TRUE(countdowns.isEmpty()); // a countdown of 0 never leaves 0
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(model->notice(), "Recording. Use the floating controls, the tray icon, or your shortcut to stop.");
    ASSERT_EQ(packages().size(), 1);
    EXPECT_TRUE(packages().first().startsWith("Recording ")) << packages().first().toStdString();

    // The first checkpoint, written before the recorder began.
    const QJsonObject first = checkpoint();
    EXPECT_EQ(first.value("kind").toString(), "video");
    EXPECT_EQ(first.value("duration").toDouble(-1), 0);
    EXPECT_TRUE(first.value("clicks").isArray());
    EXPECT_TRUE(first.value("clicks").toArray().isEmpty());
    EXPECT_FALSE(first.contains("screen"));
    const QJsonArray cues = first.value("edits").toObject().value("cues").toArray();
    ASSERT_EQ(cues.size(), 1);
    EXPECT_EQ(cues.first().toObject().value("layout").toString(), "screen");
    EXPECT_EQ(cues.first().toObject().value("time").toDouble(-1), 0);
    EXPECT_DOUBLE_EQ(first.value("edits").toObject().value("cameraSize").toDouble(),
                     CaptureFormat(CaptureFormat::free).defaultCameraSize());

    grabFrames();
    model->switchLayout(CameraLayout::pip); // no camera track: the saved cues fall back
    spin(50);
    EXPECT_EQ(model->activeLayout(), CameraLayout::pip);
    stopAndWait();

    EXPECT_EQ(model->notice(), RecordingFlow::savedNotice);
    EXPECT_TRUE(model->error().isNull()) << model->error().toStdString();
    EXPECT_FALSE(QFile::exists(package() + "/" + ProjectFile::checkpoint));
    EXPECT_TRUE(QFile::exists(package() + "/project.json"));
    ASSERT_EQ(library->projects().size(), 1);
    const CaptureProject saved = library->projects().first();
    EXPECT_EQ(model->selection(), saved.id);
    ASSERT_TRUE(saved.screen);
    EXPECT_EQ(saved.screen->name, "screen.mov");
    EXPECT_DOUBLE_EQ(saved.edits.start, saved.screen->offset);
    EXPECT_DOUBLE_EQ(saved.edits.end, saved.duration);
    ASSERT_EQ(saved.edits.cues.size(), 1);
    EXPECT_EQ(saved.edits.cues.first().layout, CameraLayout::screen);

    ASSERT_TRUE(frames.asked);
    EXPECT_EQ(frames.asked->path, package() + "/screen.mov");
    EXPECT_DOUBLE_EQ(frames.asked->seconds, 0.1);
    EXPECT_EQ(frames.asked->bounds, QSize(600, 400));
    EXPECT_FALSE(QImage(package() + "/thumbnail.png").isNull());
    EXPECT_FALSE(model->recording());
    EXPECT_FALSE(model->paused());
    EXPECT_GE(presented, 1);
}

// Camera on and a layout the program does not know: the first cue is a picture in picture.
TEST_F(RecordingFlowTest, TheCameraSettingsShapeTheFirstCue)
{
    struct Case {
        bool camera;
        QString layout;
        double size;
        QString cue;
        double cameraSize;
    };
    const Case cases[] = {
        {false, "camera", 0.4, "screen", 0.4},
        {true, "bogus", 0, "pip", CaptureFormat(CaptureFormat::free).defaultCameraSize()},
        {true, "split", 0.3, "split", 0.3},
    };
    devices.cameras = {CaptureDevice{"cam-1", "Camera"}};
    defaults.setString("cameraDevice", "cam-1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.toStdString());
        defaults.setBool("cameraEnabled", c.camera);
        defaults.setString("recordingLayout", c.layout);
        defaults.setReal("recordingCameraSize", c.size);
        startAndWait();
        const QJsonObject edits = checkpoint().value("edits").toObject();
        EXPECT_EQ(edits.value("cues").toArray().first().toObject().value("layout").toString(), c.cue);
        EXPECT_DOUBLE_EQ(edits.value("cameraSize").toDouble(), c.cameraSize);
        EXPECT_EQ(model->activeLayout().rawValue(), c.cue);
        grabFrames(2);
        stopAndWait();
        ASSERT_EQ(model->notice(), RecordingFlow::savedNotice) << model->error().toStdString();
        QDir(captureFolder + "/Recordings").removeRecursively();
    }
}

TEST_F(RecordingFlowTest, CancelDuringTheCountdownLeavesNoPackage)
{
    defaults.setInteger("countdown", 3);
    model->startRecording();
    ASSERT_TRUE(waitUntil([this] { return model->countdown() == 3; }));
    model->cancelRecordingSetup();
    ASSERT_TRUE(waitUntil([this] { return !model->busy(); }, 500)); // the sleep notices at once
    EXPECT_EQ(model->notice(), "Recording canceled.");
    EXPECT_TRUE(model->error().isNull());
    EXPECT_EQ(model->countdown(), 0);
    EXPECT_FALSE(model->recording());
    EXPECT_TRUE(packages().isEmpty());
    EXPECT_FALSE(streams.settings); // no recorder ran
    EXPECT_EQ(countdowns, (QList<int>{3, 0}));
}

// Stored countdowns beyond any the settings offer count down from the longest, and a stop
// ends the set-up at once, leaving nothing behind.
TEST_F(RecordingFlowTest, AHugeStoredCountdownIsClampedAndStopCancelsIt)
{
    for (const qint64 stored : {qint64(1) << 32, qint64(99)}) {
        SCOPED_TRACE(stored);
        countdowns.clear();
        defaults.setInteger("countdown", stored);
        model->startRecording();
        ASSERT_TRUE(waitUntil([this] { return model->countdown() == 10 || !model->busy(); }));
        EXPECT_EQ(model->countdown(), 10);
        model->stopRecording();
        ASSERT_TRUE(waitUntil([this] { return !model->busy(); }));
        EXPECT_EQ(model->notice(), "Recording canceled.");
        EXPECT_EQ(model->countdown(), 0);
        EXPECT_FALSE(model->recording());
        EXPECT_TRUE(packages().isEmpty());
        EXPECT_FALSE(streams.settings);
    }
}

// A framing that waits for the user until it is closed.
class WaitingFraming final : public RecordingFraming {
public:
    explicit WaitingFraming(CaptureSource source) : source_(std::move(source)) {}
    Task<std::optional<CaptureSource>> prepare() override { co_return co_await pending_; }
    CaptureFormat format() const override { return CaptureFormat::free; }
    bool sourceUnavailable() const override { return false; }
    void close() override { pending_.resolve(std::nullopt); }

private:
    CaptureSource source_;
    Completion<std::optional<CaptureSource>> pending_;
};

TEST_F(RecordingFlowTest, WithoutATrayTheNoticeNamesOnlyTheWaysToStopThatExist)
{
    makeFlow(false);
    startAndWait();
    EXPECT_EQ(model->notice(), "Recording. Use the floating controls or your shortcut to stop.");
    stopAndWait();
}

TEST_F(RecordingFlowTest, StopWhileFramingCancelsTheSetUp)
{
    RecordingFlow::Services services;
    services.capture = &capture;
    services.devices = &devices;
    services.frames = &frames;
    services.makeRecorder = [this] {
        return std::make_unique<Recorder>(RecorderServices{capture, streams, screen, devices, files, clicks, {}});
    };
    bool framing = false;
    services.makeFraming = [&framing](const CaptureSource& source, CaptureFormat) {
        framing = true;
        return std::make_unique<WaitingFraming>(source);
    };
    flow = std::make_unique<RecordingFlow>(*model, services);
    model->setRecordingActions(flow.get());
    model->startRecording();
    ASSERT_TRUE(waitUntil([&] { return framing || !model->busy(); }));
    ASSERT_TRUE(model->busy());
    model->stopRecording();
    ASSERT_TRUE(waitUntil([this] { return !model->busy(); }));
    EXPECT_EQ(model->notice(), "Recording canceled.");
    EXPECT_FALSE(model->recording());
    EXPECT_TRUE(packages().isEmpty());
}

TEST_F(RecordingFlowTest, ACountdownShowsEachSecondAndASourceGoneByItsEndStopsTheStart)
{
    defaults.setInteger("countdown", 2);
    model->startRecording();
    ASSERT_TRUE(waitUntil([this] { return model->countdown() == 1; }));
    screen.content.displays.clear(); // the display went away while counting down
    ASSERT_TRUE(waitUntil([this] { return !model->busy(); }));
    EXPECT_EQ(countdowns, (QList<int>{2, 1, 0}));
    EXPECT_EQ(model->error(), RecordingFlow::sourceChanged);
    EXPECT_FALSE(model->recording());
    EXPECT_TRUE(packages().isEmpty());
}

TEST_F(RecordingFlowTest, ARecorderThatCannotStartLeavesAnInterruptedPackage)
{
    streams.refusal = "The screen could not be recorded.";
    model->startRecording();
    ASSERT_TRUE(waitUntil([this] { return !model->busy(); }));
    EXPECT_EQ(model->error(), "The screen could not be recorded.");
    EXPECT_FALSE(model->recording());
    EXPECT_FALSE(flow->current());
    ASSERT_EQ(packages().size(), 1);
    EXPECT_FALSE(checkpoint().isEmpty());
    library->reload();
    EXPECT_EQ(library->interrupted().size(), 1);
}

TEST_F(RecordingFlowTest, AStopAskedDuringAPauseSwitchRunsOnceAfterIt)
{
    startAndWait();
    grabFrames();
    model->togglePause();
    EXPECT_TRUE(model->busy());
    model->stopRecording();
    model->stopRecording();
    EXPECT_TRUE(model->recording()); // waits for the switch
    ASSERT_TRUE(waitUntil([this] { return !model->recording() && !model->busy(); }, 5000));
    spin(100);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(library->projects().size(), 1);
    EXPECT_FALSE(model->paused());
    model->stopRecording(); // nothing runs any more
    model->togglePause();
    EXPECT_FALSE(model->busy());
}

TEST_F(RecordingFlowTest, PauseAndResumeReachTheRecorderAndCancelDoesNothingWhileRecording)
{
    startAndWait();
    grabFrames();
    model->cancelRecordingSetup();
    model->togglePause();
    ASSERT_TRUE(waitUntil([this] { return !model->busy(); }));
    EXPECT_TRUE(model->paused());
    EXPECT_TRUE(model->recording());
    model->togglePause();
    ASSERT_TRUE(waitUntil([this] { return !model->busy(); }));
    EXPECT_FALSE(model->paused());
    grabFrames();
    stopAndWait();
    EXPECT_EQ(saves, 1);
}

// Whatever keeps the project from being saved, the tracks and the checkpoint stay for the
// library to offer as an interrupted recording.
TEST_F(RecordingFlowTest, AFailedFinishKeepsTheCheckpoint)
{
    struct Case {
        const char* name;
        bool frames;    // without a frame the recorder cannot stop cleanly
        bool blockSave; // project.json cannot be written
    };
    for (const Case c : {Case{"save", true, true}, Case{"stop", false, false}}) {
        SCOPED_TRACE(c.name);
        startAndWait();
        if (c.frames)
            grabFrames();
        if (c.blockSave) {
            ASSERT_TRUE(QDir().mkpath(package() + "/project.json"));
        }
        stopAndWait();
        EXPECT_TRUE(model->error().endsWith(" Any recorded files are preserved in " + package() + "."))
            << model->error().toStdString();
        EXPECT_NE(model->notice(), RecordingFlow::savedNotice);
        EXPECT_TRUE(QFile::exists(package() + "/" + ProjectFile::checkpoint));
        EXPECT_FALSE(model->recording());
        EXPECT_TRUE(library->projects().isEmpty());
        QDir(package() + "/project.json").removeRecursively();
        library->reload();
        EXPECT_EQ(library->interrupted().size(), 1);
        QDir(captureFolder + "/Recordings").removeRecursively();
        model->setError({});
    }
}

// A stream that ends on its own while recording: its sentence is shown and what was
// recorded is saved.
// A screen file that cannot be written any more (a full disk) ends the recording with one
// alert that says why and where the files are; the recording notice goes with it.
TEST_F(RecordingFlowTest, AFullDiskIsReportedOnceAndEndsTheNotice)
{
    QStringList errors;
    QObject scope; // the model outlives this test: its connection ends with the list
    QObject::connect(model.get(), &AppModel::errorChanged, &scope, [&] {
        if (!model->error().isEmpty())
            errors.append(model->error());
    });
    startAndWait();
    grabFrames();
    EXPECT_TRUE(model->notice().startsWith("Recording."));
    FakeTrackFile* screenFile = files.byName.value("screen.mov");
    ASSERT_TRUE(screenFile);
    const QString full = "The disk is full, so the recording stopped: “screen.mov” could not be written.";
    screenFile->current = TrackFile::Status::failed;
    screenFile->reason = full;
    screenFile->completes = false;
    grabFrames(1);
    ASSERT_TRUE(waitUntil([this] { return !model->recording() && !model->busy(); }, 5000));
    ASSERT_EQ(errors.size(), 1) << errors.join(" | ").toStdString();
    EXPECT_TRUE(errors[0].startsWith(full + " Any recorded files are preserved in ")) << errors[0].toStdString();
    EXPECT_TRUE(model->notice().isEmpty()) << model->notice().toStdString();
    EXPECT_EQ(packages().size(), 1);
    EXPECT_FALSE(checkpoint().isEmpty()) << "the package stays for recovery";
}

TEST_F(RecordingFlowTest, ARecorderFailureStopsAndSavesTheRecording)
{
    startAndWait();
    grabFrames();
    ASSERT_TRUE(streams.last->end("The display was disconnected."));
    ASSERT_TRUE(waitUntil([this] { return !model->recording() && !model->busy(); }, 5000));
    EXPECT_EQ(model->error(), "Your available tracks were saved. The display was disconnected.");
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(library->projects().size(), 1);
}

// The idle preview holds the devices until a recording's set-up takes them; a device that
// cannot be opened is its problem, not an error.
TEST_F(RecordingFlowTest, TheIdlePreviewGivesTheDevicesUpToTheRecording)
{
    devices.cameras = {CaptureDevice{"cam-1", "Camera"}};
    defaults.setBool("cameraEnabled", true);
    defaults.setString("cameraDevice", "gone");
    model->restartIdlePreview(true);
    ASSERT_TRUE(waitUntil([this] { return !model->previewProblem().isNull(); }));
    EXPECT_EQ(model->previewProblem(), "The selected camera is unavailable.");

    defaults.setString("cameraDevice", "cam-1");
    model->restartIdlePreview(true);
    // The preview opens the camera on its own queue and starts it after: push once it runs.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(waitUntil([&] {
        FakeDeviceInput* camera = devices.openedCamera();
        return camera && camera->push(VideoSample{hostTime(), picture});
    }));
    EXPECT_EQ(devices.log, QStringList{"camera cam-1"});
    EXPECT_TRUE(model->previewProblem().isNull());
    ASSERT_TRUE(waitUntil([this] { return !model->cameraPreview().isNull(); }));

    // Framing opens the camera again only once the preview has let it go, and the recorder after that.
    startAndWait();
    EXPECT_EQ(devices.log, (QStringList{"camera cam-1", "camera cam-1", "camera cam-1"}));
    grabFrames();
    stopAndWait();
    EXPECT_TRUE(model->cameraPreview().isNull());
}

TEST_F(RecordingFlowTest, StartIsIgnoredWhileBusyOrScrollingAndNeedsACaptureFolder)
{
    model->setBusy(true);
    model->startRecording();
    EXPECT_FALSE(flow->settingUp());
    model->setBusy(false);
    model->setScrollCount(1);
    model->startRecording();
    EXPECT_FALSE(flow->settingUp());
    model->setScrollCount(0);

    makeModel(std::nullopt);
    RecordingFlow::Services services;
    services.capture = &capture;
    services.devices = &devices;
    services.frames = &frames;
    RecordingFlow other(*model, services);
    model->setRecordingActions(&other);
    model->startRecording();
    EXPECT_FALSE(other.settingUp());
    EXPECT_FALSE(model->busy());
    EXPECT_EQ(asker.asked, 1);
    EXPECT_EQ(model->error(), library->problem().value_or(QString()));
    model->setRecordingActions(nullptr);
}

} // namespace

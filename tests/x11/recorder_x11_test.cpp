// Recordings of a real display, written through FFmpeg and decoded back.
#include "capture/device_monitor.h"
#include "decoded_track.h"
#include "platform/host_clock.h"
#include "support/event_wait.h"
#include "support/media_files.h"
#include "support/pulse_test_daemon.h"
#include "support/thrown_message.h"

#include <QProcess>
#include <QThread>

// Xlib last: its macros clash with Qt's headers.
#include "recording_fixture.h"
#include "counter_window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <future>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The display's screen streams, counting the frames they hand over and noting the time of
// the latest, once it is on its way to the recorder.
class WatchedStreams final : public ScreenStreams {
public:
    explicit WatchedStreams(ScreenStreams& streams) : streams_(streams) {}

    std::unique_ptr<ScreenStream> open(const ScreenStreamSettings& settings) override
    {
        return std::make_unique<Stream>(streams_.open(settings), *this);
    }
    int frames() const { return frames_; }
    double latest() const { return latest_; }

private:
    class Stream final : public ScreenStream {
    public:
        Stream(std::unique_ptr<ScreenStream> stream, WatchedStreams& watch) : stream_(std::move(stream)), watch_(watch)
        {
        }
        void start(FrameHandler frames, StopHandler stopped) override
        {
            stream_->start(
                [this, frames = std::move(frames)](MediaSample frame) {
                    const double time = frame.timing.presentationTime;
                    frames(std::move(frame));
                    watch_.latest_ = time;
                    ++watch_.frames_;
                },
                std::move(stopped));
        }
        void stop() override { stream_->stop(); }

    private:
        std::unique_ptr<ScreenStream> stream_;
        WatchedStreams& watch_;
    };

    ScreenStreams& streams_;
    std::atomic<int> frames_{0};
    std::atomic<double> latest_{0};
};

// The display's click watcher, counting the presses it hands over, wherever they are.
class WatchedClicks final : public PointerClicks {
public:
    explicit WatchedClicks(PointerClicks& clicks) : clicks_(clicks) {}
    ~WatchedClicks() override { stop(); }

    bool start(Handler handler) override
    {
        return clicks_.start([this, handler = std::move(handler)](const PointerClick& click) {
            handler(click);
            ++seen_;
        });
    }
    void stop() override { clicks_.stop(); }
    int seen() const { return seen_; }

private:
    PointerClicks& clicks_;
    std::atomic<int> seen_{0};
};

// Holds a recorder's queue up, as a busy machine does, until let go or destroyed.
class HeldQueue {
public:
    explicit HeldQueue(Recorder& recorder)
    {
        recorder.queue().post([held = held_.get_future().share()] { held.wait(); });
    }
    ~HeldQueue() { release(); }
    void release()
    {
        if (!std::exchange(released_, true))
            held_.set_value();
    }

private:
    std::promise<void> held_;
    bool released_ = false;
};

class RecorderX11 : public RecordingFixture {
protected:
    void SetUp() override
    {
        RecordingFixture::SetUp();
        if (streams)
            watched = std::make_unique<WatchedStreams>(*streams);
    }

    RecorderServices watchedServices()
    {
        return RecorderServices{*service, *watched, *capture, devices, files, *clicks, {}};
    }

    std::unique_ptr<WatchedStreams> watched;
};

// A window recorded with a pause in the middle, each part over a second's worth of grabs:
// each frame shows when it was grabbed, so the file tells what was kept and where it was put.
TEST_F(RecorderX11, WindowRecordingKeepsEveryFrameButThosePaused)
{
    CounterWindow counter(server.name(), QPoint(40, 60));
    const CaptureSource source = windowSource(std::uint32_t(counter.window));
    ASSERT_TRUE(source.isWindow());
    Recorder recorder(watchedServices());
    const auto grabbed = [&](int count, double after) {
        const int from = watched->frames();
        return waitUntil([&] { return watched->frames() >= from + count && watched->latest() > after; }, 60000);
    };
    const auto recorded = [&] { return runTask(recorder.elapsed()); };
    const double startAsked = hostTime();
    runTask(recorder.start(source, dir.path(), std::nullopt, std::nullopt, false, std::nullopt));
    const double started = hostTime();
    ASSERT_TRUE(grabbed(30, started + 1.0));

    const double pausedAt = hostTime();
    runTask(recorder.pause(true));
    const double pauseDone = hostTime();
    const double during = recorded();
    // Frames grabbed while paused reach the recorder, and it stands still all the same.
    ASSERT_TRUE(grabbed(15, pauseDone + 0.5));
    recorder.queue().drain();
    EXPECT_DOUBLE_EQ(recorded(), during);
    const double resumeAsked = hostTime();
    runTask(recorder.pause(false));
    const double resumedAt = hostTime();
    ASSERT_TRUE(grabbed(30, resumedAt + 1.0));
    const double stopAsked = hostTime();
    const Recorder::Result result = runTask(recorder.stop());
    const double stopped = hostTime();

    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(" | ").toStdString();
    ASSERT_TRUE(result.files.contains("screen"));
    EXPECT_EQ(result.files.value("screen").name, "screen.mov");
    EXPECT_LT(result.files.value("screen").offset, 0.1);
    EXPECT_EQ(result.files.size(), 1);
    // The time between the start and the stop, less the pause, each as long as it was asked.
    EXPECT_GE(result.duration, (stopAsked - started) - (resumedAt - pausedAt));
    EXPECT_LE(result.duration, (stopped - startAsked) - (resumeAsked - pauseDone));

    const DecodedTrack screen = decodeTrack(dir.filePath("screen.mov"), true);
    EXPECT_EQ(screen.codec, "h264");
    EXPECT_EQ(QSize(screen.width, screen.height), CounterWindow::size);
    EXPECT_NEAR(screen.end(), result.duration + result.files.value("screen").offset, 0.05);
    // Thirty frames a second of recorded time, less a few a busy machine may miss.
    const double frames = double(screen.pictures.size());
    EXPECT_GE(frames, result.duration * 30 * 0.85);
    EXPECT_LE(frames, result.duration * 30 + 2);

    // Nothing grabbed during the pause; time runs on in the file as if it never happened. A
    // busy machine may leave the counter a little behind the moment of the grab.
    const double middle = (pausedAt + resumedAt) / 2;
    std::vector<double> before, after;
    for (const DecodedTrack::Picture& picture : screen.pictures) {
        const double shownAt = counter.start + CounterWindow::shown(picture.image);
        ASSERT_FALSE(shownAt > pauseDone + 0.15 && shownAt < resumeAsked - 0.15) << "frame at " << picture.pts;
        (shownAt < middle ? before : after).push_back(shownAt - picture.pts);
    }
    ASSERT_GE(before.size(), 20u);
    ASSERT_GE(after.size(), 20u);
    // The last frame may be the end's repeat; the others sit where they were grabbed.
    after.pop_back();
    for (const auto* run : {&before, &after}) {
        const double m = median(*run);
        const auto close = std::count_if(run->begin(), run->end(), [m](double d) { return std::abs(d - m) < 0.05; });
        EXPECT_GE(double(close), 0.8 * double(run->size()));
    }
    // The pause took effect somewhere between its asking and its return, as did the resume.
    const double paused = ((resumeAsked + resumedAt) - (pausedAt + pauseDone)) / 2;
    const double unsure = ((pauseDone - pausedAt) + (resumedAt - resumeAsked)) / 2;
    EXPECT_NEAR(median(after) - median(before), paused, 0.1 + unsure);
}

// The queue is behind when the stop is asked for, as on a busy machine: frames grabbed after
// the asking wait in it with those before, for longer than the start took. The recording
// ends at the asking all the same: its file is no longer than the time between start and
// stop, and no picture in it shows a later moment.
TEST_F(RecorderX11, TheFileEndsWhereTheStopWasAskedForHoweverFarBehindTheQueueIs)
{
    const CounterWindow counter(server.name(), QPoint(40, 60));
    Recorder recorder(watchedServices());
    const double startAsked = hostTime();
    runTask(recorder.start(displaySource(), dir.path(), std::nullopt, std::nullopt, false, std::nullopt));
    const double started = hostTime();
    ASSERT_TRUE(waitUntil([&] { return watched->frames() >= 15; }, 60000));

    constexpr double frame = 1.0 / 30;
    Recorder::Result result;
    double stopAsked = 0, stopAsking = 0;
    {
        HeldQueue held(recorder);
        stopAsking = hostTime();
        const Task<Recorder::Result> stopping = recorder.stop();
        stopAsked = hostTime(); // the stop reads the clock before it returns
        ASSERT_TRUE(waitUntil(
            [&] { return watched->latest() > stopAsked && hostTime() > stopAsked + (started - startAsked) + frame; },
            60000));
        held.release();
        result = runTask(stopping, 60000);
    }
    ASSERT_TRUE(result.files.contains("screen")) << result.warnings.join(" | ").toStdString();
    EXPECT_GE(result.duration, stopAsking - started);
    EXPECT_LE(result.duration, stopAsked - startAsked);
    const double offset = result.files.value("screen").offset;
    const DecodedTrack screen =
        decodeTrack(dir.filePath("screen.mov"), true, 0, QRect(QPoint(40, 60), CounterWindow::size));
    ASSERT_TRUE(screen.readToEnd);
    ASSERT_FALSE(screen.pictures.empty());
    // The last picture is held to the end, which a frame's slot may round up.
    EXPECT_NEAR(offset + screen.end(), result.duration, frame);
    EXPECT_LE(offset + screen.end(), stopAsked - startAsked + frame);
    // A picture is placed at the slot nearest the moment its read began: begun at most half a
    // slot after the stop's asking, it shows no later moment than that and the read's own
    // few milliseconds.
    for (const DecodedTrack::Picture& picture : screen.pictures)
        EXPECT_LE(counter.start + CounterWindow::shown(picture.image), stopAsked + frame / 2 + 0.01) << picture.pts;
}

// One busy process per core, for as long as it lives.
class BusyCores {
public:
    BusyCores()
    {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            auto process = std::make_unique<QProcess>();
            process->start("sh", {"-c", "while :; do :; done"});
            process->waitForStarted();
            busy_.push_back(std::move(process));
        }
    }
    ~BusyCores()
    {
        for (auto& process : busy_) {
            process->kill();
            process->waitForFinished();
        }
    }

private:
    std::vector<std::unique_ptr<QProcess>> busy_;
};

// A 1280 x 720 screen recorded with x264's slower preset, which keeps up with 30 frames a
// second on no machine, beside a busy process on every core.
class BusyRecorderX11 : public RecordingFixture {
protected:
    BusyRecorderX11() : RecordingFixture(QSize(1280, 720))
    {
        FfmpegTrackFiles::Options options;
        options.preset = QStringLiteral("slower");
        slowFiles = std::make_unique<FfmpegTrackFiles>(options);
    }

    RecorderServices slowServices()
    {
        return RecorderServices{*service, *streams, *capture, devices, *slowFiles, *clicks, {}};
    }

    std::unique_ptr<FfmpegTrackFiles> slowFiles;
};

// A clock on screen, recorded while frames come faster than they can be written: the frames
// waiting for the encoder hold every buffer the screen is read into, so grabs wait for one.
// The file lasts as long as the recording, and each picture sits at the time its clock shows,
// the frame before repeated in each slot that no grab fell in.
TEST_F(BusyRecorderX11, FileCoversTheRecordingAndEachFrameShowsItsMoment)
{
    const CounterWindow counter(server.name(), QPoint(40, 60));
    Recorder::Result result;
    double waited = 0; // wall time between the start's return and the stop
    double asked = 0;  // wall time between the start's asking and the stop's
    {
        const BusyCores busy;
        Recorder recorder(slowServices());
        const double startAsked = hostTime();
        runTask(recorder.start(displaySource(), dir.path(), std::nullopt, std::nullopt, false, std::nullopt), 60000);
        const double started = hostTime();
        ASSERT_TRUE(waitUntil([&] { return runTask(recorder.elapsed()) >= 4.0; }, 60000));
        waited = hostTime() - started;
        const Task<Recorder::Result> stopping = recorder.stop();
        asked = hostTime() - startAsked; // the stop reads the clock before it returns
        result = runTask(stopping, 120000);
    }
    ASSERT_TRUE(result.files.contains("screen")) << result.warnings.join(" | ").toStdString();
    const double offset = result.files.value("screen").offset;
    const DecodedTrack screen =
        decodeTrack(dir.filePath("screen.mov"), true, 0, QRect(QPoint(40, 60), CounterWindow::size));
    ASSERT_TRUE(screen.readToEnd);

    constexpr double frame = 1.0 / 30;
    // The recording lasts at least as long as it was running and no longer than it was asked
    // to, however far behind the busy machine left its queue; its file lasts to its end, which
    // the last frame's slot may round up.
    EXPECT_GE(result.duration, waited);
    EXPECT_LE(result.duration, asked);
    EXPECT_NEAR(offset + screen.end(), result.duration, frame);
    EXPECT_LE(offset + screen.end(), asked + frame);
    // Every slot has a frame: those no grab fell in repeat the frame before.
    EXPECT_NEAR(double(screen.pictures.size()), screen.end() / frame, 1.5);
    for (size_t i = 1; i < screen.pictures.size(); ++i)
        EXPECT_LT(screen.pictures[i].pts - screen.pictures[i - 1].pts, 1.5 * frame) << i;
    std::vector<double> shownLess; // the clock of each new picture less its time in the file
    for (size_t i = 0; i < screen.pictures.size(); ++i) {
        const double shown = CounterWindow::shown(screen.pictures[i].image);
        // The last picture may repeat the one before at the end.
        if (i == 0 || shown != CounterWindow::shown(screen.pictures[i - 1].image))
            shownLess.push_back(shown - screen.pictures[i].pts);
    }
    ASSERT_GE(shownLess.size(), 5u);
    // The clock's own painter is slowed down too, by a few hundredths at times.
    const double typical = median(shownLess);
    const auto close = std::count_if(shownLess.begin(), shownLess.end(),
                                     [&](double d) { return std::abs(d - typical) <= 2 * frame; });
    EXPECT_GE(double(close), 0.9 * double(shownLess.size()));
    // A picture never sits earlier than the moment it shows; one may show an older moment
    // than it should when the clock's painter was kept waiting.
    for (double d : shownLess)
        EXPECT_LT(d - typical, 0.15);
}

// Clicks through XTEST land in a region recording as fractions of the region.
TEST_F(RecorderX11, ClicksInTheRegionAreRecordedWithTheirPlaceAndButton)
{
    const auto displayID = capture->shareableContent().displays.front().displayID;
    const CaptureSource source = displaySource(CaptureRegion{displayID, QRectF(100, 50, 400, 300), 1.0});
    WatchedClicks watchedClicks(*clicks);
    Recorder recorder(RecorderServices{*service, *streams, *capture, devices, files, watchedClicks, {}});
    runTask(recorder.start(source, dir.path(), std::nullopt, std::nullopt, false, std::nullopt));
    struct Press {
        QPoint at;
        int xButton;
    };
    // Centre left, top-left corner right, middle; outside, on the far edge and wheel steps
    // are left out.
    const Press presses[] = {{{300, 200}, 1}, {{100, 50}, 3},  {{500, 350}, 1}, {{300, 200}, 4},
                             {{50, 20}, 1},   {{200, 125}, 2}, {{300, 200}, 5}, {{499, 349}, 8}};
    for (const Press& press : presses) {
        const int seen = watchedClicks.seen();
        server.xdotool({"mousemove", QString::number(press.at.x()), QString::number(press.at.y()), "click",
                        QString::number(press.xButton)});
        // The watcher reads where the pointer is as it sees a press: the next one waits
        // until it has. Wheel steps are not presses.
        if (press.xButton < 4 || press.xButton > 7) {
            ASSERT_TRUE(waitUntil([&] { return watchedClicks.seen() > seen; }, 30000)) << press.xButton;
        }
    }
    // Each press reaches the recorder through its queue.
    recorder.queue().drain();
    const auto clicks = runTask(recorder.recordedClicks());
    const Recorder::Result result = runTask(recorder.stop());
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join(" | ").toStdString();

    ASSERT_TRUE(clicks.has_value());
    struct Expected {
        double x, y;
        qint64 button;
    };
    const Expected expected[] = {{0.5, 0.5, 0}, {0, 0, 1}, {0.25, 0.25, 2}, {399.0 / 400, 299.0 / 300, 3}};
    ASSERT_EQ(clicks->size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const RecordedClick& c = clicks->at(qsizetype(i));
        EXPECT_DOUBLE_EQ(c.x, expected[i].x) << i;
        EXPECT_DOUBLE_EQ(c.y, expected[i].y) << i;
        EXPECT_EQ(c.button, expected[i].button) << i;
        EXPECT_GE(c.time, 0);
        EXPECT_LE(c.time, result.duration);
        if (i > 0) {
            EXPECT_GT(c.time, clicks->at(qsizetype(i - 1)).time);
        }
    }
}

// Warnings a busy machine may add: the encoder skipping frames is its own business, and
// the recording benchmark counts such frames.
QStringList withoutSkippedFrames(QStringList warnings)
{
    warnings.removeIf([](const QString& w) { return w.startsWith("Encoding could not keep up"); });
    return warnings;
}

// Microphone and computer sound from a sound server of the test's own, and the generated
// camera through the same libavdevice path as a real one. The server's tone plays all along,
// so each sound track must hold sound from the first moment of the recording to the last.
// As in the program, the microphone's preview runs while the recorder starts: a new stream
// of a source nothing else reads may get its first sound seconds late.
TEST_F(RecorderX11, DevicesAreRecordedBesideTheScreen)
{
    PulseTestDaemon pulse;
    ASSERT_TRUE(pulse.problem().isEmpty()) << pulse.problem().toStdString();
    DeviceMonitor preview(devices);
    std::atomic<int> previewLevels{0};
    preview.onLevel = [&](double) { ++previewLevels; };
    runTask(preview.start(std::nullopt, QString()));
    ASSERT_TRUE(waitUntil([&] { return previewLevels > 0; }, 60000));
    Recorder recorder(services());
    std::atomic<int> pictures{0}, levels{0}, systemLevels{0};
    recorder.onCamera = [&](const QImage&) { ++pictures; };
    recorder.onLevel = [&](double) { ++levels; };
    recorder.onSystemLevel = [&](double) { ++systemLevels; };
    runTask(recorder.start(displaySource(), dir.path(), testCamera.uniqueID, QString(), true, std::nullopt));
    runTask(preview.stop());
    // Two seconds of the camera, which may take a moment to deliver its first picture.
    ASSERT_TRUE(waitUntil([&] { return pictures > 0; }, 60000));
    const double pictured = runTask(recorder.elapsed());
    ASSERT_TRUE(waitUntil([&] { return runTask(recorder.elapsed()) >= pictured + 2.0; }, 60000));
    const Recorder::Result result = runTask(recorder.stop());
    EXPECT_TRUE(withoutSkippedFrames(result.warnings).isEmpty()) << result.warnings.join(" | ").toStdString();
    EXPECT_EQ(result.files.keys(), (QStringList{"camera", "microphone", "screen", "system"}));
    EXPECT_GT(pictures, 0);
    EXPECT_GT(levels, 0);
    EXPECT_GT(systemLevels, 0);

    const DecodedTrack camera = decodeTrack(dir.filePath("camera.mov"));
    EXPECT_EQ(QSize(camera.width, camera.height), QSize(320, 240));
    EXPECT_GE(camera.packets.size(), 45u);
    EXPECT_LT(result.files.value("camera").offset, 0.5);

    const DecodedTrack screen = decodeTrack(dir.filePath("screen.mov"));
    const double screenStart = result.files.value("screen").offset;
    const double screenEnd = screenStart + screen.end();
    EXPECT_LT(screenStart, 0.05);
    EXPECT_NEAR(screenEnd, result.duration, 0.05);

    struct Sound {
        const char* file;
        int channels;
    };
    for (const Sound& sound : {Sound{"microphone.m4a", 1}, Sound{"system.m4a", 2}}) {
        SCOPED_TRACE(sound.file);
        const DecodedTrack track = decodeTrack(dir.filePath(sound.file));
        EXPECT_EQ(track.codec, "aac");
        EXPECT_EQ(track.sampleRate, 48000);
        EXPECT_EQ(track.channels, sound.channels);
        ASSERT_FALSE(track.samples.empty());
        // Every reader starts the sound at the file's zero, which the offset places.
        EXPECT_NEAR(MediaFiles::probedStart(dir.filePath(sound.file)), 0.0, 0.001);
        EXPECT_NEAR(track.firstSampleTime, 0.0, 0.001);
        const double offset = result.files.value(QString(sound.file).section('.', 0, 0)).offset;
        const double end = offset + track.firstSampleTime + double(track.samples.size()) / sound.channels / 48000;
        // The sound covers the screen's timeline at both ends.
        EXPECT_NEAR(offset, screenStart, 0.05);
        // On a heavily loaded machine the sound still ends up to about 0.3 s early.
        EXPECT_NEAR(end, screenEnd, 0.5);
        // The tone plays all along at a tenth of full scale or more: no stretch of silence.
        float peak = 0;
        for (float s : track.samples)
            peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(peak, 1.01f);
        const size_t window = size_t(48000 / 20) * size_t(sound.channels); // 50 ms
        for (size_t at = 0; at + window <= track.samples.size(); at += window) {
            float loudest = 0;
            for (size_t i = at; i < at + window; ++i)
                loudest = std::max(loudest, std::abs(track.samples[i]));
            ASSERT_GT(loudest, 0.05f) << "silent from " << double(at / size_t(sound.channels)) / 48000 << " s";
        }
    }
}

// A device asked for that is not there stops the start with the sentence for it.
TEST_F(RecorderX11, MissingDevicesFailTheStart)
{
    struct Case {
        std::optional<QString> camera;
        std::optional<QString> microphone;
        QString message;
    };
    const Case cases[] = {
        {"no-such-camera", std::nullopt, "The selected camera is not available. Choose another camera."},
        {std::nullopt, "no-such-microphone", "The selected microphone is no longer available. Choose another input."},
    };
    for (const Case& c : cases) {
        Recorder recorder(services());
        EXPECT_EQ(thrownMessage([&] {
                      runTask(recorder.start(displaySource(), dir.path(), c.camera, c.microphone, false, std::nullopt));
                  }),
                  c.message);
    }
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace

// The road of a recording in the real program: kelvoran://record from a second process, Record
// or Cancel in the framing controls, then kelvoran://stop; the display and a sound server of
// the test's own recorded into a package the library lists.
#include "decoded_track.h"
#include "library/library.h"
#include "platform/host_clock.h"
#include "platform/memory_defaults.h"
#include "support/media_files.h"
#include "support/pulse_test_daemon.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <memory>
#include <tuple>

// Xlib last: its macros clash with Qt headers.
#include "x11/counter_window.h"
#include "x11/kelvoran_sandbox.h"
#include "x11/meter_pixels.h"
#include "x11/private_display.h"

namespace {

const QVariantMap recordingSettings{{"captureTarget", "display"},
                                    {"countdown", "0"},
                                    {"microphoneEnabled", "true"},
                                    {"systemAudio", "true"},
                                    {"cameraEnabled", "false"}};

// The colour of the test's desktop.
constexpr unsigned long backdropColor = 0x3c8c50;

QStringList packages(const Sandbox& sandbox)
{
    return QDir(sandbox.captures() + "/Recordings").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

// The finished package: its tracks, project, thumbnail and no checkpoint, and the library's
// record of it.
void expectSavedPackage(Sandbox& sandbox, double minimumSeconds)
{
    ASSERT_EQ(packages(sandbox).size(), 1);
    const QDir package(sandbox.captures() + "/Recordings/" + packages(sandbox).first());
    EXPECT_EQ(package.entryList(QDir::Files, QDir::Name),
              (QStringList{"microphone.m4a", "project.json", "screen.mov", "system.m4a", "thumbnail.png"}));
    QFile file(package.filePath("project.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject project = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(project.value("kind").toString(), "video");
    EXPECT_GE(project.value("duration").toDouble(), minimumSeconds);
    EXPECT_EQ(project.value("screen").toObject().value("name").toString(), "screen.mov");
    EXPECT_EQ(project.value("microphone").toObject().value("name").toString(), "microphone.m4a");
    EXPECT_EQ(project.value("systemAudio").toObject().value("name").toString(), "system.m4a");
    const QImage thumbnail(package.filePath("thumbnail.png"));
    EXPECT_EQ(thumbnail.size(), QSize(533, 400)); // the 640 × 480 display, fitted into 600 × 400

    MemoryDefaults defaults;
    Library library(sandbox.captures(), defaults, sandbox.root.filePath("legacy"));
    ASSERT_EQ(library.projects().size(), 1);
    EXPECT_EQ(library.projects().first().id, QUuid(project.value("id").toString()));
    EXPECT_TRUE(library.interrupted().isEmpty());
}

// How far a sound track's ends may lie from the picture's: the sound server hands sound out
// in 50 ms blocks, and the picture's first and last moments fall on frames 1/30 s apart.
constexpr double soundEndsSlack = 0.05 + 1.0 / 30;

// The recording's sound tracks, each from the screen's first moment to its last, as the
// server's tone plays all along.
void expectSoundAllAlong(const QDir& package, const QJsonObject& project, double screenStart, double screenEnd)
{
    for (const char* key : {"microphone", "systemAudio"}) {
        SCOPED_TRACE(key);
        const QJsonObject track = project.value(key).toObject();
        const QString path = package.filePath(track.value("name").toString());
        EXPECT_NEAR(MediaFiles::probedStart(path), 0.0, 0.001);
        const DecodedTrack sound = decodeTrack(path);
        ASSERT_GT(sound.channels, 0);
        ASSERT_FALSE(sound.samples.empty());
        const double offset = track.value("offset").toDouble();
        const double end =
            offset + sound.firstSampleTime + double(sound.samples.size() / size_t(sound.channels)) / sound.sampleRate;
        EXPECT_NEAR(offset + sound.firstSampleTime, screenStart, soundEndsSlack);
        EXPECT_NEAR(end, screenEnd, soundEndsSlack);
    }
}

// A running Kelvoran on a private display, with a sound server of its own, set to record the
// display with the microphone and computer audio and no countdown.
class RecordingRoad : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        ASSERT_TRUE(pulse.problem().isEmpty()) << pulse.problem().toStdString();
        // Made after the sound server, so the program reaches it.
        sandbox = std::make_unique<Sandbox>(server.name(), recordingSettings);
        ASSERT_TRUE(sandbox->start());
        EXPECT_EQ(sandbox->request("kelvoran://record"), 0);
    }
    // Waits until the package holds every file a running recorder writes.
    bool recorderRuns(const QStringList& files)
    {
        return waitUntil(
            [&] {
                if (packages(*sandbox).size() != 1)
                    return false;
                const QDir package(sandbox->captures() + "/Recordings/" + packages(*sandbox).first());
                return std::all_of(files.begin(), files.end(), [&](const QString& f) { return package.exists(f); });
            },
            20000);
    }

    // Whether the framing's microphone meter shows sound, as a user sees it before pressing
    // Record: until it does the sound server has given the microphone's preview none, and a
    // recording begun then gets its first sound that much later.
    bool meterShowsSound()
    {
        return waitUntil(
            [&] {
                const QStringList panel =
                    sandbox->xdotool({"search", "--onlyvisible", "--name", "^Kelvoran recording controls$"});
                if (panel.isEmpty())
                    return false;
                const QRect frame = sandbox->windowGeometry(panel.first()).intersected(QRect(0, 0, 640, 480));
                return !frame.isEmpty() && greenPixels(desktop.display(), frame) > 100;
            },
            20000);
    }

    // Once the stopped recording is saved, its package and its project. False when nothing
    // was saved.
    bool readSaved(QDir& package, QJsonObject& project)
    {
        if (packages(*sandbox).size() != 1)
            return false;
        package.setPath(sandbox->captures() + "/Recordings/" + packages(*sandbox).first());
        return waitUntil(
            [&] {
                QFile file(package.filePath("project.json"));
                if (!package.exists("thumbnail.png") || !file.open(QIODevice::ReadOnly))
                    return false;
                project = QJsonDocument::fromJson(file.readAll()).object();
                return project.value("duration").toDouble() > 0;
            },
            30000);
    }

    PrivateDisplay server{QSize(640, 480)};
    PulseTestDaemon pulse;
    // The desktop under everything Kelvoran shows: one colour, so anything else in a recorded
    // frame stands out.
    TestClient desktop{server.name()};
    const std::uint32_t backdrop = desktop.ok() ? desktop.window(QRect(0, 0, 640, 480), backdropColor) : 0;
    std::unique_ptr<Sandbox> sandbox;
};

TEST_F(RecordingRoad, RecordAndStopLinksMakeAListedPackage)
{
    ASSERT_TRUE(sandbox->clickControlsFooter(true)) << "the recording controls did not show";
    // The checkpoint is there from the start; the recording runs once its tracks are written
    // (the sound server may take a second or two to deliver a new stream's first sound).
    ASSERT_TRUE(recorderRuns({"recording-in-progress.json"}));
    ASSERT_TRUE(recorderRuns({"screen.mov", "microphone.m4a", "system.m4a"}));
    waitUntil([] { return false; }, 3000);
    EXPECT_EQ(sandbox->request("kelvoran://stop"), 0);
    const QString thumbnail = sandbox->captures() + "/Recordings/" + packages(*sandbox).first() + "/thumbnail.png";
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(thumbnail); }, 20000)) << "the recording was not saved";
    waitUntil([] { return false; }, 300);
    expectSavedPackage(*sandbox, 2.0);
    EXPECT_EQ(sandbox->app.state(), QProcess::Running);
}

// Pixels of a recorded frame that are not the desktop's colour.
int foreignPixels(const QImage& image)
{
    const QRgb desk = QRgb(backdropColor);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            if (std::abs(qRed(p) - qRed(desk)) + std::abs(qGreen(p) - qGreen(desk)) + std::abs(qBlue(p) - qBlue(desk))
                > 60)
                ++count;
        }
    }
    return count;
}

// Five seconds of the display, as a new user records them: the sound server's tone plays all
// along, so each sound track covers the screen's timeline from its first moment to its last,
// and no frame of the video shows a Kelvoran window.
TEST_F(RecordingRoad, SoundCoversTheVideoAndNoOwnWindowIsRecorded)
{
    ASSERT_NE(backdrop, 0u);
    ASSERT_TRUE(meterShowsSound()) << "the framing's meter showed no sound";
    ASSERT_TRUE(sandbox->clickControlsFooter(true)) << "the recording controls did not show";
    ASSERT_TRUE(recorderRuns({"screen.mov", "microphone.m4a", "system.m4a"}));
    waitUntil([] { return false; }, 5000);
    QDir package;
    QJsonObject project;
    EXPECT_EQ(sandbox->request("kelvoran://stop"), 0);
    ASSERT_TRUE(readSaved(package, project)) << "the recording was not saved";
    const double duration = project.value("duration").toDouble();
    EXPECT_GE(duration, 4.5);

    const DecodedTrack screen = decodeTrack(package.filePath("screen.mov"), true);
    ASSERT_FALSE(screen.pictures.empty());
    const double screenStart = project.value("screen").toObject().value("offset").toDouble();
    const double screenEnd = screenStart + screen.end();
    EXPECT_NEAR(screenEnd, duration, 0.05);
    // The pointer may be drawn in; a window of ours is thousands of pixels.
    for (const DecodedTrack::Picture& picture : screen.pictures)
        ASSERT_LT(foreignPixels(picture.image), 1500) << "a Kelvoran window in the frame at " << picture.pts << " s";
    EXPECT_LT(foreignPixels(QImage(package.filePath("thumbnail.png")).scaled(640, 480)), 3000);

    expectSoundAllAlong(package, project, screenStart, screenEnd);
}

// A recording runs from the moment it starts to the moment its stop is asked for, as one
// without sound does: a sound server that holds a new stream's first sound back (a null
// output's monitor does, for up to two seconds) holds back neither the picture nor the sound.
// A clock on screen tells when the first picture was grabbed.
TEST_F(RecordingRoad, ARecordingRunsFromItsStartToItsStopWithSoundAllAlong)
{
    const QPoint at(96, 300);
    const CounterWindow counter(server.name(), at);
    ASSERT_TRUE(meterShowsSound()) << "the framing's meter showed no sound";
    ASSERT_TRUE(sandbox->clickControlsFooter(true)) << "the recording controls did not show";
    // The checkpoint is written the moment before the recorder starts.
    ASSERT_TRUE(recorderRuns({"recording-in-progress.json"}));
    const double begun = hostTime();
    waitUntil([] { return false; }, 5000);
    const double stopAsked = hostTime();
    QDir package;
    QJsonObject project;
    EXPECT_EQ(sandbox->request("kelvoran://stop"), 0);
    ASSERT_TRUE(readSaved(package, project)) << "the recording was not saved";
    const double duration = project.value("duration").toDouble();

    const DecodedTrack screen = decodeTrack(package.filePath("screen.mov"), true, 0, QRect(at, CounterWindow::size));
    ASSERT_FALSE(screen.pictures.empty());
    const double screenStart = project.value("screen").toObject().value("offset").toDouble();
    const double firstShown = counter.start + CounterWindow::shown(screen.pictures.front().image);
    // Opening the devices takes a moment; a sound server's first sound takes seconds.
    EXPECT_LT(firstShown - begun, 0.5) << "the recording began late";
    // From its first picture to the stop, which takes effect once asked for.
    constexpr double frame = 1.0 / 30;
    EXPECT_GE(duration, stopAsked - firstShown - 2 * frame);
    EXPECT_NEAR(screenStart + screen.end(), duration, 0.05);
    // The sound begins no later than the picture (where it ends, the test above checks).
    for (const char* key : {"microphone", "systemAudio"}) {
        const QJsonObject track = project.value(key).toObject();
        const DecodedTrack sound = decodeTrack(package.filePath(track.value("name").toString()));
        ASSERT_FALSE(sound.samples.empty()) << key;
        EXPECT_LE(track.value("offset").toDouble() + sound.firstSampleTime, screenStart + soundEndsSlack) << key;
    }
}

// When the picture on screen showed its first colour change; -1 if it never did.
double firstFrameOf(const DecodedTrack& screen, unsigned long rgb)
{
    for (const DecodedTrack::Picture& picture : screen.pictures) {
        const QRgb p = picture.image.pixel(picture.image.width() / 2, picture.image.height() / 2);
        const QRgb want = QRgb(rgb);
        if (std::abs(qRed(p) - qRed(want)) + std::abs(qGreen(p) - qGreen(want)) + std::abs(qBlue(p) - qBlue(want)) < 60)
            return picture.pts;
    }
    return -1;
}

// The tone is switched on and off while the desktop changes colour at the same moments: in
// the recording, sound and picture change together, within a frame, at both switches. A
// track shifted by the sound server's settling would hear the tone late or early.
TEST_F(RecordingRoad, SwitchedToneLinesUpWithThePicture)
{
    ASSERT_NE(backdrop, 0u);
    QString inputs;
    ASSERT_TRUE(pulse.pactl({"list", "short", "sink-inputs"}, &inputs));
    const QString tone = inputs.section(QLatin1Char('\t'), 0, 0).trimmed(); // the sine's input, the only one
    ASSERT_FALSE(tone.isEmpty()) << inputs.toStdString();
    ASSERT_TRUE(pulse.pactl({"set-sink-input-mute", tone, "1"}));

    ASSERT_TRUE(sandbox->clickControlsFooter(true)) << "the recording controls did not show";
    ASSERT_TRUE(recorderRuns({"screen.mov", "microphone.m4a", "system.m4a"}));
    constexpr unsigned long on = 0xd02020;
    constexpr unsigned long off = 0x2020d0;
    // The tone changes while pactl runs; the colour right after it returns.
    struct Switch {
        double asked, told, painted;
    };
    QElapsedTimer clock;
    clock.start();
    const auto flip = [&](bool mute, unsigned long rgb) {
        Switch s;
        s.asked = clock.nsecsElapsed() / 1e9;
        EXPECT_TRUE(pulse.pactl({"set-sink-input-mute", tone, mute ? "1" : "0"}));
        s.told = clock.nsecsElapsed() / 1e9;
        desktop.recolor(backdrop, rgb);
        s.painted = clock.nsecsElapsed() / 1e9;
        return s;
    };
    waitUntil([] { return false; }, 1500);
    const Switch toneOn = flip(false, on);
    waitUntil([] { return false; }, 2000);
    const Switch toneOff = flip(true, off);
    waitUntil([] { return false; }, 1500);
    QDir package;
    QJsonObject project;
    EXPECT_EQ(sandbox->request("kelvoran://stop"), 0);
    ASSERT_TRUE(readSaved(package, project)) << "the recording was not saved";

    const DecodedTrack screen = decodeTrack(package.filePath("screen.mov"), true);
    const double screenStart = project.value("screen").toObject().value("offset").toDouble();
    const double pictureOn = firstFrameOf(screen, on);
    const double pictureOff = firstFrameOf(screen, off);
    ASSERT_GE(pictureOn, 0);
    ASSERT_GT(pictureOff, pictureOn);
    const double frame = 1.0 / 30;
    // The server applies a mute at its next mixing block, which may come after pactl returned.
    const double serverBlock = 0.025;

    for (const char* key : {"microphone", "systemAudio"}) {
        SCOPED_TRACE(key);
        const QJsonObject track = project.value(key).toObject();
        const DecodedTrack sound = decodeTrack(package.filePath(track.value("name").toString()));
        ASSERT_GT(sound.channels, 0);
        const auto loud = [](float s) { return std::abs(s) > 0.1f; };
        const auto first = std::find_if(sound.samples.begin(), sound.samples.end(), loud);
        ASSERT_NE(first, sound.samples.end()) << "the tone was not recorded";
        const auto last = std::find_if(sound.samples.rbegin(), sound.samples.rend(), loud);
        const auto at = [&](std::ptrdiff_t index) {
            return track.value("offset").toDouble() + sound.firstSampleTime
                   + double(index / sound.channels) / sound.sampleRate - screenStart;
        };
        const double soundOn = at(first - sound.samples.begin());
        const double soundOff = at(sound.samples.rend() - last);
        // The picture shows a colour in the first frame taken after it was painted, so it lags
        // the tone by the time from the switch to the paint and at most a frame more; a frame
        // either side of that is allowed.
        for (const auto& [what, soundAt, pictureAt, s] :
             {std::tuple{"on", soundOn, pictureOn, toneOn}, std::tuple{"off", soundOff, pictureOff, toneOff}}) {
            const double lag = pictureAt - soundAt;
            EXPECT_GE(lag, s.painted - s.told - frame - serverBlock)
                << "the sound of the switch " << what << " came late";
            EXPECT_LE(lag, s.painted - s.asked + 2 * frame) << "the sound of the switch " << what << " came early";
        }
    }
}

// The test display has no system tray: the controls, hidden from the video of the whole
// display, come back while the pointer rests in the screen's corner, and Stop saves.
TEST_F(RecordingRoad, WithoutATrayTheCornerBringsBackStop)
{
    ASSERT_TRUE(sandbox->clickControlsFooter(true)) << "the recording controls did not show";
    ASSERT_TRUE(recorderRuns({"screen.mov", "microphone.m4a", "system.m4a"}));
    // The tracks are made by their first sample, so the recording has run at least as long as
    // this clock when Stop is pressed; without a floor the steps below may all fit in a tenth.
    QElapsedTimer running;
    running.start();
    const auto controlsShown = [&] {
        return !sandbox->xdotool({"search", "--onlyvisible", "--name", "^Kelvoran recording controls$"}).isEmpty();
    };
    ASSERT_TRUE(waitUntil([&] { return !controlsShown(); }, 10000)) << "the controls stayed in the video";
    sandbox->xdotool({"mousemove", "--sync", "639", "479"});
    ASSERT_TRUE(waitUntil(controlsShown, 10000)) << "the corner did not bring the controls back";
    waitUntil([&] { return running.elapsed() >= 500; }, 1000);
    // Stop sits at the right end of the footer.
    ASSERT_TRUE(sandbox->clickControlsFooter(true));
    const QString thumbnail = sandbox->captures() + "/Recordings/" + packages(*sandbox).first() + "/thumbnail.png";
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(thumbnail); }, 30000)) << "the recording was not saved";
    waitUntil([] { return false; }, 300);
    expectSavedPackage(*sandbox, 0.5);
}

TEST_F(RecordingRoad, SigtermDuringARecordingSavesItBeforeQuitting)
{
    ASSERT_TRUE(sandbox->clickControlsFooter(true)) << "the recording controls did not show";
    // Once every track is being written the recorder runs; the sound server starts late.
    ASSERT_TRUE(recorderRuns({"screen.mov", "microphone.m4a", "system.m4a"}));
    waitUntil([] { return false; }, 500);
    ::kill(static_cast<pid_t>(sandbox->app.processId()), SIGTERM);
    ASSERT_TRUE(waitUntil([&] { return sandbox->app.state() == QProcess::NotRunning; }, 25000));
    EXPECT_EQ(sandbox->app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sandbox->app.exitCode(), 0);
    expectSavedPackage(*sandbox, 0.5);
}

TEST_F(RecordingRoad, CancelInTheFramingControlsLeavesNoPackage)
{
    ASSERT_TRUE(sandbox->clickControlsFooter(false)) << "the recording controls did not show";
    ASSERT_TRUE(waitUntil(
        [&] {
            return sandbox->xdotool({"search", "--onlyvisible", "--name", "^Kelvoran recording "}).isEmpty();
        },
        10000))
        << "the framing stayed on screen";
    // Long enough for a recorder that had been started to write its checkpoint.
    waitUntil([] { return false; }, 2000);
    EXPECT_TRUE(packages(*sandbox).isEmpty());
    EXPECT_EQ(sandbox->app.state(), QProcess::Running);
    // A new recording can be set up after the cancel.
    EXPECT_EQ(sandbox->request("kelvoran://record"), 0);
    EXPECT_FALSE(
        sandbox->xdotool({"search", "--sync", "--onlyvisible", "--name", "^Kelvoran recording controls$"}).isEmpty());
}

} // namespace

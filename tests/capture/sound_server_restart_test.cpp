// A recording whose sound server dies and comes back: the real server (a private PulseAudio
// daemon), the real microphone path through libavdevice and the real encoder.
#include "capture/capture_service.h"
#include "capture/recorder.h"
#include "platform/ffmpeg/ffmpeg_device_capture.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/ffmpeg/ffmpeg_track_salvager.h"
#include "platform/host_clock.h"
#include "platform/memory_defaults.h"
#include "support/event_wait.h"
#include "support/fake_pointer_clicks.h"
#include "support/fake_screen_capture.h"
#include "support/fake_screen_stream.h"
#include "support/pulse_test_daemon.h"
#include "support/run_task.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

namespace {

CaptureSource displaySource()
{
    auto filter = std::make_shared<ContentFilter>();
    filter->display.displayID = 1;
    filter->display.frame = QRect(0, 0, 320, 240);
    filter->contentRect = QRectF(0, 0, 320, 240);
    CaptureSource source;
    source.filter = filter;
    source.region = CaptureRegion{1, QRectF(0, 0, 320, 240), 1.0};
    source.size = QSizeF(320, 240);
    return source;
}

TEST(SoundServerRestart, TheMicrophoneComesBackAndItsGapIsNamedAtStop)
{
    PulseTestDaemon pulse;
    if (!pulse.problem().isEmpty())
        GTEST_SKIP() << "No PulseAudio daemon could be started: " << qPrintable(pulse.problem());
    QTemporaryDir dir;
    FakeScreenCapture screen;
    FakeMediaAccess media;
    MemoryDefaults defaults;
    CaptureService service{screen, screen, media, defaults, [] { return CaptureVisibility::OwnProcess{}; }};
    FakeScreenStreams streams;
    FfmpegDeviceCapture devices;
    FfmpegTrackFiles files;
    FakePointerClicks clicks;
    Recorder recorder(RecorderServices{service, streams, screen, devices, files, clicks, {}});
    std::atomic<int> levels = 0;
    recorder.onLevel = [&](double) { ++levels; };
    runTask(recorder.start(displaySource(), dir.path(), std::nullopt, QString(), false, std::nullopt), 30000);
    const auto frame = [&] {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        ASSERT_TRUE(streams.last->push(MediaSample::video(image, hostTime(), 1.0 / 30)));
    };
    frame();
    ASSERT_TRUE(waitUntil([&] { return levels > 5; }, 20000)) << "no sound before the server died";

    pulse.kill();
    const double died = hostTime();
    // The server stays away for two seconds of the recording's clock.
    ASSERT_TRUE(waitUntil([&] { return hostTime() > died + 2.0; }, 20000));
    ASSERT_TRUE(pulse.restart()) << qPrintable(pulse.problem());
    const double back = hostTime();
    levels = 0;
    ASSERT_TRUE(waitUntil([&] { return levels > 5; }, 30000)) << "the microphone did not come back";
    // A second of sound after the return, so the track's end shows where it lies.
    ASSERT_TRUE(waitUntil([&] { return hostTime() > back + 1.0 && levels > 20; }, 30000));
    frame();

    const Recorder::Result result = runTask(recorder.stop(), 30000);
    ASSERT_TRUE(result.files.contains("microphone")) << result.warnings.join(" | ").toStdString();
    QString gap;
    for (const QString& warning : result.warnings)
        if (warning.startsWith("microphone.m4a is missing "))
            gap = warning;
    ASSERT_FALSE(gap.isEmpty()) << result.warnings.join(" | ").toStdString();
    const QRegularExpressionMatch seconds =
        QRegularExpression(R"(^microphone\.m4a is missing (\d+\.\d) s of sound: the sound server stopped delivering it )"
                           R"(during the recording\.$)")
            .match(gap);
    ASSERT_TRUE(seconds.hasMatch()) << gap.toStdString();
    EXPECT_GE(seconds.captured(1).toDouble(), 1.5) << "the server was away for two seconds at least";
    EXPECT_LE(seconds.captured(1).toDouble(), back - died + 5.0);

    // The silence keeps what follows in step: the track lasts as long as the recording.
    FfmpegTrackSalvager salvager;
    const double playable = salvager.copyPlayable(dir.filePath("microphone.m4a"), dir.filePath("copy.m4a"),
                                                  TrackSalvager::Container::audio);
    const double offset = result.files.value("microphone").offset;
    EXPECT_NEAR(offset + playable, result.duration, 0.6) << "offset " << offset << ", playable " << playable;
}

} // namespace

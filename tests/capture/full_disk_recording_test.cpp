// A recording whose disk fills up while it runs, written by the real encoder onto a small
// file system of the test's own.
#include "capture/capture_service.h"
#include "capture/recorder.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/host_clock.h"
#include "platform/memory_defaults.h"
#include "support/fake_device_capture.h"
#include "support/fake_pointer_clicks.h"
#include "support/fake_screen_capture.h"
#include "support/fake_screen_stream.h"
#include "support/run_task.h"
#include "support/thrown_message.h"
#include "support/tiny_disk.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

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

// Noise: the encoder cannot make it small, so the disk fills within a few seconds of video.
QImage noise(QRandomGenerator& random)
{
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        random.fillRange(reinterpret_cast<quint32*>(image.scanLine(y)), image.width());
    return image;
}

TEST(FullDiskRecording, StopsWithTheFullDiskNamedNotWithNoFrames)
{
    TinyDisk disk("size=1m");
    if (!disk.mounted())
        GTEST_SKIP() << "needs root to mount a small file system";
    FakeScreenCapture screen;
    FakeMediaAccess media;
    MemoryDefaults defaults;
    CaptureService service{screen, screen, media, defaults, [] { return CaptureVisibility::OwnProcess{}; }};
    FakeScreenStreams streams;
    FakeDeviceCapture devices;
    FfmpegTrackFiles files;
    FakePointerClicks clicks;
    // Made before the recorder, which may still report while it goes.
    QStringList failures;
    Recorder recorder(RecorderServices{service, streams, screen, devices, files, clicks, {}});
    recorder.onFailure = [&](const QString& message) { failures.append(message); };
    runTask(recorder.start(displaySource(), disk.path(), std::nullopt, std::nullopt, false, std::nullopt));

    // Frames a thirtieth of a second apart on the recording's clock, offered until the
    // writer reports the full disk (a 1 MB disk takes a few seconds of noise).
    QRandomGenerator random(42);
    const double start = hostTime();
    for (int i = 0; i < 6000 && failures.isEmpty(); ++i) {
        ASSERT_TRUE(streams.last->push(MediaSample::video(noise(random), start + i / 30.0, 1.0 / 30)));
        recorder.queue().drain();
    }
    ASSERT_FALSE(failures.isEmpty()) << "the disk never filled";
    const QString full = "The disk is full, so the recording stopped: “screen.mov” could not be written.";
    EXPECT_EQ(failures.first(), full);
    EXPECT_EQ(thrownMessage([&] { runTask(recorder.stop(), 60000); }), full);
    EXPECT_GT(QFileInfo(disk.path() + "/screen.mov").size(), 0) << "what was written stays";
}

} // namespace

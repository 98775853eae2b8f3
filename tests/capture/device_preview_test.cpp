// The preview on real inputs through libavdevice: a private sound server's sine source as
// the microphone, and FFmpeg's generated test picture standing in for a camera on the same
// opening and decoding path as a V4L2 node.
#include "capture/device_monitor.h"
#include "model/kelv_error.h"
#include "platform/ffmpeg/ffmpeg_device_capture.h"
#include "support/event_wait.h"
#include "support/pulse_test_daemon.h"
#include "support/run_task.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

const CaptureDevice testPattern{QStringLiteral("lavfi:testsrc"), QStringLiteral("Test pattern")};

// The test picture, paced to real time as a camera would deliver it.
FfmpegDeviceCapture withTestCamera()
{
    return FfmpegDeviceCapture(
        {FfmpegDeviceSource{MediaType::video,
                            testPattern,
                            {QStringLiteral("lavfi"), QStringLiteral("testsrc=size=1280x720:rate=30,realtime")}}});
}

// Collects what a monitor reports, from its queue.
struct Reports {
    std::mutex mutex;
    QList<QImage> pictures;
    QList<double> levels;

    void attach(DeviceMonitor& monitor)
    {
        monitor.onCamera = [this](const QImage& image) {
            std::lock_guard lock(mutex);
            pictures.append(image);
        };
        monitor.onLevel = [this](double level) {
            std::lock_guard lock(mutex);
            levels.append(level);
        };
    }
    qsizetype count()
    {
        std::lock_guard lock(mutex);
        return pictures.size() + levels.size();
    }
};

QStringList ids(const QList<CaptureDevice>& devices)
{
    QStringList result;
    for (const CaptureDevice& device : devices)
        result.append(device.uniqueID);
    return result;
}

class SoundServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!pulse.problem().isEmpty())
            GTEST_SKIP() << "No PulseAudio daemon could be started for the microphone: " << qPrintable(pulse.problem());
    }
    PulseTestDaemon pulse;
};

TEST_F(SoundServerTest, ListsSourcesButNotTheMonitorsOfOutputs)
{
    FfmpegDeviceCapture capture;
    const QStringList listed = ids(capture.devices(MediaType::audio));
    EXPECT_TRUE(listed.contains(QLatin1String(PulseTestDaemon::sineSource))) << qPrintable(listed.join(", "));
    EXPECT_FALSE(listed.contains(QStringLiteral("kelvoran_null.monitor")));
    ASSERT_TRUE(capture.defaultDevice(MediaType::audio));
    EXPECT_EQ(capture.defaultDevice(MediaType::audio)->uniqueID, QLatin1String(PulseTestDaemon::sineSource));
}

TEST_F(SoundServerTest, NoticesSourcesThatAppearAndVanishWithoutARestart)
{
    FfmpegDeviceCapture capture;
    EXPECT_FALSE(ids(capture.devices(MediaType::audio)).contains(QStringLiteral("kelvoran_second")));
    QString module;
    ASSERT_TRUE(pulse.pactl({QStringLiteral("load-module"), QStringLiteral("module-sine-source"),
                             QStringLiteral("source_name=kelvoran_second"), QStringLiteral("frequency=880")},
                            &module));
    EXPECT_TRUE(ids(capture.devices(MediaType::audio)).contains(QStringLiteral("kelvoran_second")));
    ASSERT_TRUE(pulse.pactl({QStringLiteral("unload-module"), module.trimmed()}));
    EXPECT_FALSE(ids(capture.devices(MediaType::audio)).contains(QStringLiteral("kelvoran_second")));
}

TEST_F(SoundServerTest, TheToneSourceGivesALiveLevel)
{
    FfmpegDeviceCapture capture;
    Reports reports;
    DeviceMonitor monitor(capture);
    reports.attach(monitor);
    runTask(monitor.start(std::nullopt, QString())); // the default source: the tone
    // The server takes a moment to start the stream; then levels come steadily.
    ASSERT_TRUE(waitUntil([&] { return reports.count() > 0; }, 8000)) << "no level from the sound server";
    // Ten more, however long a busy machine takes for them.
    const qsizetype first = reports.count();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return reports.count() >= first + 10; }, 60000)) << "the levels stopped coming";
    const qsizetype more = reports.count() - first;
    const double seconds = clock.elapsed() / 1000.0;
    runTask(monitor.stop());
    const qsizetype afterStop = reports.count();
    spin(200);
    EXPECT_EQ(reports.count(), afterStop) << "nothing is reported once stopped";
    std::lock_guard lock(reports.mutex);
    EXPECT_TRUE(reports.pictures.isEmpty());
    // The server sends 50 ms fragments; the throttle keeps at most one level per 0.08 s of
    // their time, though a late burst may bring up to a second's worth at once.
    EXPECT_LE(double(more), (seconds + 1.0) / 0.08);
    // The tone plays at half scale (-6 dBFS) once it flows.
    EXPECT_NEAR(reports.levels.last(), (20 * std::log10(0.5) + 60) / 60, 0.01);
    for (double level : reports.levels) {
        EXPECT_GE(level, 0.0);
        EXPECT_LE(level, 1.0);
    }
}

TEST_F(SoundServerTest, ASoundFormatThatCannotBeMadeIsRefused)
{
    FfmpegDeviceCapture capture;
    AudioStreamDescription bigEndian = DeviceMonitor::audioSettings();
    bigEndian.formatFlags |= AudioStreamDescription::isBigEndian;
    const CaptureDevice sine{QLatin1String(PulseTestDaemon::sineSource), QStringLiteral("Sine")};
    try {
        capture.openMicrophone(sine, bigEndian);
        ADD_FAILURE() << "a big-endian stream was accepted";
    } catch (const DeviceCapture::Refused& refused) {
        EXPECT_EQ(refused.part(), DeviceCapture::Refused::output);
    }
}

TEST(TestCamera, GivesSmallPicturesOfTheLiveFrameAtMostEveryFifteenHundredthsOfASecond)
{
    FfmpegDeviceCapture capture = withTestCamera();
    EXPECT_TRUE(ids(capture.devices(MediaType::video)).contains(testPattern.uniqueID));
    Reports reports;
    DeviceMonitor monitor(capture);
    reports.attach(monitor);
    runTask(monitor.start(testPattern.uniqueID, std::nullopt));
    // Three pictures, however long a busy machine takes for them; never more than one per
    // 0.15 s of the time they took.
    QElapsedTimer clock;
    clock.start();
    const auto pictures = [&] {
        std::lock_guard lock(reports.mutex);
        return reports.pictures.size();
    };
    waitUntil([&] { return pictures() >= 3; }, 60000);
    runTask(monitor.stop());
    const double seconds = clock.elapsed() / 1000.0;
    std::lock_guard lock(reports.mutex);
    EXPECT_TRUE(reports.levels.isEmpty());
    ASSERT_GE(reports.pictures.size(), 3);
    EXPECT_LE(double(reports.pictures.size()), seconds / 0.15 + 1);
    const QImage& picture = reports.pictures.first();
    EXPECT_EQ(picture.size(), QSize(320, 180));
    // The test pattern is colourful: far from one flat colour.
    QSet<QRgb> colours;
    for (int x = 0; x < picture.width(); x += 8)
        colours.insert(picture.pixel(x, 60) & 0xF0F0F0);
    EXPECT_GE(colours.size(), 6);
}

TEST(TestCamera, ADeviceThatCannotBeOpenedNamesItselfAndTheReason)
{
    FfmpegDeviceCapture capture;
    try {
        capture.openCamera({QStringLiteral("/nonexistent/video9"), QStringLiteral("Side camera")}, QSize(640, 480));
        ADD_FAILURE() << "opened a missing node";
    } catch (const KelvError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("“Side camera” could not be opened: ")))
            << qPrintable(error.message());
        EXPECT_TRUE(error.message().endsWith(QLatin1Char('.')));
    }
}

TEST(TestCamera, APictureSourceIsNoMicrophone)
{
    try {
        FfmpegDeviceInput::openMicrophone({QStringLiteral("lavfi"), QStringLiteral("testsrc")}, QStringLiteral("Test"),
                                          DeviceMonitor::audioSettings());
        ADD_FAILURE() << "a picture source opened as a microphone";
    } catch (const DeviceCapture::Refused& refused) {
        EXPECT_EQ(refused.part(), DeviceCapture::Refused::input);
    }
}

} // namespace

namespace {

// A generated tone through the same opening, decoding and resampling path as a sound
// server's source: every layout asked for arrives as asked, at the tone's level.
TEST(GeneratedSound, ArrivesInEveryLayoutThatCanBeAskedFor)
{
    using D = AudioStreamDescription;
    const double eighthScale = (20 * std::log10(0.125) + 60) / 60; // the generator's default volume
    for (const D& format : {D{D::linearPCM, 48000, 1, 32, D::isFloat | D::isPacked},
                            D{D::linearPCM, 44100, 1, 16, D::isSignedInteger | D::isPacked},
                            D{D::linearPCM, 48000, 1, 32, D::isSignedInteger | D::isPacked},
                            D{D::linearPCM, 48000, 1, 64, D::isFloat | D::isPacked}}) {
        auto input = FfmpegDeviceInput::openMicrophone({QStringLiteral("lavfi"),
                                                        QStringLiteral("sine=frequency=440:sample_rate=48000")},
                                                       QStringLiteral("Tone"), format);
        std::mutex mutex;
        QList<AudioSample> samples;
        input->start([&](DeviceSample sample) {
            std::lock_guard lock(mutex);
            if (samples.size() < 5)
                samples.append(std::get<AudioSample>(std::move(sample)));
        });
        ASSERT_TRUE(waitUntil([&] {
            std::lock_guard lock(mutex);
            return samples.size() == 5;
        }));
        input->stop();
        const int bytesPerFrame = format.channelsPerFrame * format.bitsPerChannel / 8;
        for (const AudioSample& sample : samples) {
            EXPECT_EQ(sample.format, format);
            ASSERT_TRUE(sample.data);
            EXPECT_EQ(sample.data->size() % bytesPerFrame, 0);
            EXPECT_NEAR(CaptureFeedback::peakLevel(*sample.data, format.bitsPerChannel, format.formatFlags), eighthScale, 0.01)
                << format.bitsPerChannel << " bits, flags " << format.formatFlags;
        }
        EXPECT_LT(samples.first().presentationTime, samples.last().presentationTime);
    }
}

} // namespace

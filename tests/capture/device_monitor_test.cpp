// The preview monitor over devices in memory: which devices it opens, what it reports and
// the sentences it fails with.
#include "capture/device_monitor.h"
#include "support/fake_device_capture.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

const CaptureDevice cam{QStringLiteral("/dev/video0"), QStringLiteral("Desk camera")};
const CaptureDevice mic{QStringLiteral("alsa_input.usb"), QStringLiteral("USB microphone")};

class DeviceMonitorTest : public testing::Test {
protected:
    void SetUp() override
    {
        devices.cameras = {cam};
        devices.microphones = {mic};
    }

    // The error of a start, or an empty text when it succeeded.
    QString startError(std::optional<QString> camera, std::optional<QString> microphone)
    {
        try {
            runTask(monitor.start(std::move(camera), std::move(microphone)));
        } catch (const KelvError& error) {
            return error.message();
        }
        return {};
    }

    FakeDeviceCapture devices;
    DeviceMonitor monitor{devices};
};

TEST_F(DeviceMonitorTest, OpensTheChosenDevicesWithTheSharedSoundFormat)
{
    EXPECT_EQ(startError(cam.uniqueID, mic.uniqueID), QString());
    EXPECT_EQ(devices.log, QStringList({"camera /dev/video0", "microphone alsa_input.usb"}));
    const AudioStreamDescription expected{AudioStreamDescription::linearPCM, 48000, 1, 32,
                                          AudioStreamDescription::isFloat | AudioStreamDescription::isPacked};
    EXPECT_EQ(devices.askedFormat, expected);
    EXPECT_EQ(DeviceMonitor::audioSettings(), expected);
    EXPECT_EQ(devices.askedSize, QSize(640, 480));
}

TEST_F(DeviceMonitorTest, LeavesOutAbsentDevicesAndTakesTheDefaultForEmptyOnes)
{
    devices.cameras.clear();
    devices.defaultCamera = CaptureDevice{QStringLiteral("/dev/video7"), QStringLiteral("Built-in")};
    EXPECT_EQ(startError(QString(), std::nullopt), QString());
    EXPECT_EQ(devices.log, QStringList({"camera /dev/video7"}));
}

TEST_F(DeviceMonitorTest, WithNothingChosenItRunsEmpty)
{
    EXPECT_EQ(startError(std::nullopt, std::nullopt), QString());
    EXPECT_TRUE(devices.log.isEmpty());
    runTask(monitor.stop());
}

TEST_F(DeviceMonitorTest, FailsWithTheSentenceOfEachProblem)
{
    struct Case {
        const char* what;
        std::optional<QString> camera, microphone;
        std::function<void(FakeDeviceCapture&)> arrange;
        QString message;
        QStringList opened;
    };
    const auto refuse = [](DeviceCapture::Refused::Part part) {
        return std::function<void()>([part] { throw DeviceCapture::Refused(part); });
    };
    const Case cases[] = {
        {"unknown camera: the microphone is never configured",
         QStringLiteral("/dev/video9"),
         mic.uniqueID,
         {},
         "The selected camera is unavailable.",
         {}},
        {"unknown microphone",
         cam.uniqueID,
         QStringLiteral("gone"),
         {},
         "The selected microphone is unavailable.",
         {"camera /dev/video0"}},
        {"no default microphone", std::nullopt, QString(), {}, "The selected microphone is unavailable.", {}},
        {"input refused",
         cam.uniqueID,
         std::nullopt,
         [&](FakeDeviceCapture& d) { d.failures.insert(cam.uniqueID, refuse(DeviceCapture::Refused::input)); },
         "The selected input cannot be opened.",
         {"camera /dev/video0"}},
        {"camera output refused",
         cam.uniqueID,
         mic.uniqueID,
         [&](FakeDeviceCapture& d) { d.failures.insert(cam.uniqueID, refuse(DeviceCapture::Refused::output)); },
         "Camera preview is unavailable.",
         {"camera /dev/video0"}},
        {"microphone output refused",
         std::nullopt,
         mic.uniqueID,
         [&](FakeDeviceCapture& d) { d.failures.insert(mic.uniqueID, refuse(DeviceCapture::Refused::output)); },
         "Microphone preview is unavailable.",
         {"microphone alsa_input.usb"}},
        {"the system's own reason",
         std::nullopt,
         mic.uniqueID,
         [&](FakeDeviceCapture& d) {
             d.failures.insert(mic.uniqueID, [] { throw KelvError(QStringLiteral("“USB microphone” is busy.")); });
         },
         "“USB microphone” is busy.",
         {"microphone alsa_input.usb"}},
    };
    for (const Case& c : cases) {
        FakeDeviceCapture fresh;
        fresh.cameras = {cam};
        fresh.microphones = {mic};
        if (c.arrange)
            c.arrange(fresh);
        DeviceMonitor failing(fresh);
        QString message;
        try {
            runTask(failing.start(c.camera, c.microphone));
        } catch (const KelvError& error) {
            message = error.message();
        }
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(fresh.log, c.opened) << c.what;
    }
}

TEST_F(DeviceMonitorTest, ReportsThrottledPicturesAndLevelsOnItsQueueUntilStopped)
{
    std::mutex mutex;
    QList<QSize> pictures;
    QList<double> levels;
    bool offMainThread = true;
    monitor.onCamera = [&](const QImage& image) {
        std::lock_guard lock(mutex);
        offMainThread = offMainThread && QThread::currentThread() != QCoreApplication::instance()->thread();
        pictures.append(image.size());
    };
    monitor.onLevel = [&](double level) {
        std::lock_guard lock(mutex);
        levels.append(level);
    };
    ASSERT_EQ(startError(cam.uniqueID, mic.uniqueID), QString());
    QImage big(1920, 1080, QImage::Format_RGB32);
    big.fill(Qt::gray);
    const auto format = DeviceMonitor::audioSettings();
    const float half = 0.5f;
    const QByteArray bytes(reinterpret_cast<const char*>(&half), 4);
    for (int i = 0; i < 10; ++i) {
        // One picture every 0.1 s and one sound block every 0.05 s, for a second.
        devices.camera->push(VideoSample{i * 0.1, big});
        monitor.queue().drain(); // one waiting picture at a time; none is dropped here
        devices.microphone->push(AudioSample{i * 0.1, format, bytes});
        devices.microphone->push(AudioSample{i * 0.1 + 0.05, format, bytes});
    }
    monitor.queue().drain();
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(pictures.size(), 5) << "0.0, 0.2, 0.4, 0.6, 0.8";
        EXPECT_EQ(pictures.value(0), QSize(320, 180));
        EXPECT_EQ(levels.size(), 10) << "every 0.1 s, never 0.05 s apart";
        EXPECT_NEAR(levels.value(0), 0.8997, 0.001);
        EXPECT_TRUE(offMainThread);
    }
    runTask(monitor.stop());
    EXPECT_FALSE(devices.camera->push(VideoSample{5.0, big}));
    monitor.queue().drain();
    std::lock_guard lock(mutex);
    EXPECT_EQ(pictures.size(), 5);
}

// Before a recording opens the camera the preview lets it go, and its microphone level runs on.
TEST_F(DeviceMonitorTest, ClosingTheCameraKeepsTheMicrophoneRunning)
{
    std::atomic<int> levels{0};
    monitor.onLevel = [&](double) { ++levels; };
    ASSERT_EQ(startError(cam.uniqueID, mic.uniqueID), QString());
    runTask(monitor.closeCamera());
    EXPECT_EQ(*devices.closed, QStringList{"camera /dev/video0"});
    const float half = 0.5f;
    ASSERT_TRUE(devices.microphone->push(
        AudioSample{0.0, DeviceMonitor::audioSettings(), QByteArray(reinterpret_cast<const char*>(&half), 4)}));
    monitor.queue().drain();
    EXPECT_EQ(levels, 1);
    runTask(monitor.stop());
    EXPECT_FALSE(devices.microphone->push(AudioSample{0.1, DeviceMonitor::audioSettings(), QByteArray(4, 0)}));
}

} // namespace

#pragma once

// A private display with the real screen stream, click watcher, devices and track files,
// for recordings made and read back by the tests.
#include "capture/capture_service.h"
#include "capture/recorder.h"
#include "platform/ffmpeg/ffmpeg_device_capture.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/memory_defaults.h"
#include "platform/x11/x11_pointer_clicks.h"
#include "platform/x11/x11_screen_capture.h"
#include "platform/x11/x11_screen_stream.h"
#include "support/fake_screen_capture.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Xlib's macros clash with Qt's headers: X11 comes last.
#include "private_display.h"

class RecordingFixture : public testing::Test {
protected:
    explicit RecordingFixture(QSize displaySize = QSize(640, 480)) : server(displaySize) {}

    // A generated picture read through libavdevice, standing in for a camera.
    static inline const CaptureDevice testCamera{QStringLiteral("test-camera"), QStringLiteral("Test camera")};

    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        ASSERT_TRUE(client.ok());
        capture = std::make_unique<X11ScreenCapture>(server.name());
        streams = std::make_unique<X11ScreenStreams>(server.name());
        clicks = std::make_unique<X11PointerClicks>(server.name());
        service = std::make_unique<CaptureService>(*capture, *capture, media, defaults);
        ASSERT_TRUE(dir.isValid());
    }

    RecorderServices services() { return RecorderServices{*service, *streams, *capture, devices, files, *clicks, {}}; }

    CaptureSource displaySource(std::optional<CaptureRegion> region = std::nullopt)
    {
        return service->makeSource(capture->shareableContent(), region, std::nullopt);
    }

    CaptureSource windowSource(std::uint32_t window)
    {
        client.announceClients({window});
        return service->makeSource(capture->shareableContent(), std::nullopt, window);
    }

    PrivateDisplay server;
    TestClient client{server.name()};
    std::unique_ptr<X11ScreenCapture> capture;
    std::unique_ptr<X11ScreenStreams> streams;
    std::unique_ptr<X11PointerClicks> clicks;
    FfmpegDeviceCapture devices{{{MediaType::video,
                                  testCamera,
                                  {QStringLiteral("lavfi"), QStringLiteral("testsrc=size=320x240:rate=30,realtime")}}}};
    FfmpegTrackFiles files;
    FakeMediaAccess media;
    MemoryDefaults defaults;
    std::unique_ptr<CaptureService> service;
    QTemporaryDir dir;
};

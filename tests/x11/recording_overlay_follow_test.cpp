// A recorded window followed on a real X server: moved, resized by 2 pixels, restored and
// unmapped with xdotool, read back through the window frame lookup on the follow timer.
#include "capture/recording_overlay.h"
#include "capture/window_frame_lookup.h"
#include "platform/x11/x11_screen_capture.h"
#include "support/event_wait.h"
#include "support/fake_recording_model.h"

#include <gtest/gtest.h>

#include "private_display.h" // Xlib last: its macros clash with Qt's headers

namespace {

TEST(RecordingOverlayFollow, MovedResizedRestoredAndUnmappedWindow)
{
    PrivateDisplay server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    TestClient client(server.name());
    X11ScreenCapture capture(server.name());
    const std::uint32_t id = client.window({40, 30, 300, 200}, 0x3070c0, "Recorded");

    FakeRecordingModel model;
    CaptureSource source;
    source.region = {0, QRectF(0, 0, 300, 200), 1.0};
    source.windowID = id;
    source.windowFrame = QRectF(40, 30, 300, 200);
    RecordingOverlay overlay(source, &model, CaptureFormat::free,
                             {[] {
                                  return QList<OverlayScreen>{{1, QRectF(0, 0, 640, 480), QRectF(0, 0, 640, 480)}};
                              },
                              [&](std::uint32_t window) { return WindowFrameLookup::windowFrame(capture, window); },
                              {}});
    auto result = overlay.prepare();
    overlay.setFitWindow(true);
    overlay.confirm();
    ASSERT_TRUE(result.isDone());
    model.recordingValue = true;

    const QString window = QString::number(id);
    server.xdotool({"windowmove", window, "120", "90"});
    EXPECT_TRUE(waitUntil([&] { return overlay.sourceScreenRect() == QRectF(120, 90, 300, 200); }, 10000));
    EXPECT_FALSE(overlay.sourceUnavailable());

    server.xdotool({"windowsize", window, "302", "200"});
    ASSERT_TRUE(waitUntil([&] { return overlay.sourceUnavailable(); }, 10000));
    EXPECT_EQ(overlay.message(), QStringLiteral("Window resized. Restore its size to resume, or stop and reframe."));
    EXPECT_EQ(model.calls, QStringList{"togglePause"});

    server.xdotool({"windowsize", window, "300", "200"});
    ASSERT_TRUE(waitUntil([&] { return !overlay.sourceUnavailable(); }, 10000));
    EXPECT_TRUE(overlay.message().isEmpty());
    EXPECT_TRUE(model.paused()); // stays paused until the user resumes
    EXPECT_EQ(model.calls.size(), 1);

    model.pausedValue = false; // resumed
    server.xdotool({"windowunmap", window});
    ASSERT_TRUE(waitUntil([&] { return overlay.sourceUnavailable(); }, 10000));
    EXPECT_EQ(overlay.message(), QStringLiteral("Bring the selected window back onscreen."));
    EXPECT_EQ(model.calls, (QStringList{"togglePause", "togglePause"}));
    overlay.close();
}

} // namespace

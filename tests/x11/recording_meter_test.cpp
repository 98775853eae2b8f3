// The microphone meter of a region recording's floating controls, in the real program with a
// sound server of the test's own: while the recording runs, it follows the tone the server
// plays, loud and then quiet.
#include "support/pulse_test_daemon.h"

#include <QDir>

#include <gtest/gtest.h>

#include <memory>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/meter_pixels.h"
#include "x11/private_display.h"

namespace {

TEST(RecordingMeter, TheRegionRecordingsMicrophoneMeterFollowsTheSound)
{
    PrivateDisplay server(QSize(640, 480));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    PulseTestDaemon pulse;
    ASSERT_TRUE(pulse.problem().isEmpty()) << pulse.problem().toStdString();
    TestClient client(server.name());
    ASSERT_TRUE(client.ok());
    client.window(QRect(0, 0, 640, 480), 0x3c8c50); // a desktop of one colour
    // Made after the sound server, so the program reaches it.
    Sandbox sandbox(server.name(), {{"captureTarget", "region"},
                                    {"countdown", "0"},
                                    {"microphoneEnabled", "true"},
                                    {"systemAudio", "false"},
                                    {"cameraEnabled", "false"}});
    ASSERT_TRUE(sandbox.start());
    ASSERT_EQ(sandbox.request("kelvoran://record"), 0);
    ASSERT_FALSE(
        sandbox.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Kelvoran region selection$"}).isEmpty())
        << "the region selector did not show";
    sandbox.drag(QPoint(60, 40), QPoint(420, 260));
    ASSERT_TRUE(sandbox.clickControlsFooter(true)) << "the recording controls did not show";
    const QString recordings = sandbox.captures() + "/Recordings";
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStringList found = QDir(recordings).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            return found.size() == 1 && QFile::exists(recordings + "/" + found.first() + "/microphone.m4a");
        },
        20000))
        << "the recording did not start";

    const auto meterGreen = [&] {
        const QStringList panel =
            sandbox.xdotool({"search", "--onlyvisible", "--name", "^Kelvoran recording controls$"});
        if (panel.isEmpty())
            return -1;
        const QRect frame = sandbox.windowGeometry(panel.first()).intersected(QRect(0, 0, 640, 480));
        return frame.isEmpty() ? -1 : greenPixels(client.display(), frame);
    };
    int loud = 0;
    EXPECT_TRUE(waitUntil([&] { return (loud = meterGreen()) > 1000; }, 20000))
        << "the meter did not show the full tone: " << loud << " green pixels";

    // Quieter by about forty decibels: a meter fed by the recording follows, a stale one not.
    ASSERT_TRUE(pulse.pactl({"set-sink-volume", "kelvoran_null", "20%"}));
    int quiet = loud;
    EXPECT_TRUE(waitUntil([&] { return (quiet = meterGreen()) >= 0 && quiet < loud / 2; }, 20000))
        << "the meter stayed at " << quiet << " green pixels of " << loud;
    EXPECT_GT(quiet, 0) << "a quiet tone is not silence";
}

} // namespace

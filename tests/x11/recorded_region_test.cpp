// A region recorded by the real program and read back: the frame ring and the recording
// controls are on the screen while it records, yet no decoded picture shows either of them.
#include "platform/ffmpeg/ffmpeg_video_frames.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

// Xlib last: its macros clash with Qt headers.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

const QColor backdrop(0x30, 0x70, 0xc0);

// Far enough from the backdrop to be something drawn over it; the encoder's rounding stays
// well inside.
bool differs(const QColor& c)
{
    return std::abs(c.red() - backdrop.red()) > 28 || std::abs(c.green() - backdrop.green()) > 28
           || std::abs(c.blue() - backdrop.blue()) > 28;
}

TEST(RecordedRegion, PicturesShowNeitherTheRingNorTheControls)
{
    PrivateDisplay server(QSize(640, 480));
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    TestClient client(server.name());
    ASSERT_TRUE(client.ok());
    client.window({0, 0, 640, 480}, 0x3070c0, "Backdrop");
    Sandbox sandbox(server.name(), {{"captureTarget", "region"},
                                    {"countdown", "0"},
                                    {"showCursor", "false"},
                                    {"microphoneEnabled", "false"},
                                    {"systemAudio", "false"},
                                    {"cameraEnabled", "false"}});
    ASSERT_TRUE(sandbox.start());
    EXPECT_EQ(sandbox.request("kelvoran://record"), 0);
    ASSERT_FALSE(
        sandbox.xdotool({"search", "--sync", "--onlyvisible", "--name", "^Kelvoran region selection$"}).isEmpty());
    // Too little room around it for the framing controls: they start over it and must move
    // out when Record is pressed.
    const QRect region(120, 40, 400, 300);
    sandbox.drag(region.topLeft(), region.topLeft() + QPoint(region.width(), region.height()));
    ASSERT_TRUE(sandbox.clickControlsFooter(true)) << "the recording controls did not show";

    const QString recordings = sandbox.captures() + "/Recordings";
    QString package;
    ASSERT_TRUE(waitUntil(
        [&] {
            const QStringList found = QDir(recordings).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            if (found.size() == 1)
                package = recordings + "/" + found.first();
            return !package.isEmpty() && QFile::exists(package + "/screen.mov");
        },
        20000))
        << "the recording did not start";
    const QStringList controls = sandbox.xdotool({"search", "--onlyvisible", "--name", "^Kelvoran recording controls$"});
    ASSERT_FALSE(controls.isEmpty()) << "the controls are hidden while a region records";
    EXPECT_FALSE(sandbox.windowGeometry(controls.first()).intersects(region));
    waitUntil([] { return false; }, 2500);
    EXPECT_EQ(sandbox.request("kelvoran://stop"), 0);
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(package + "/thumbnail.png"); }, 20000))
        << "the recording was not saved";

    FfmpegVideoFrames frames;
    for (const double at : {0.5, 1.5}) {
        const QImage picture = frames.frame(package + "/screen.mov", at, QSize(4096, 4096));
        ASSERT_FALSE(picture.isNull()) << at;
        ASSERT_EQ(picture.size(), region.size());
        int drawn = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                const bool border = x < 2 || y < 2 || x >= picture.width() - 2 || y >= picture.height() - 2;
                const QColor c = picture.pixelColor(x, y);
                if (border) {
                    ASSERT_FALSE(differs(c))
                        << "border pixel " << x << "," << y << " at " << at << " s is " << c.name().toStdString();
                }
                drawn += differs(c);
            }
        }
        EXPECT_EQ(drawn, 0) << at << " s";
    }
}

} // namespace

// The real program opening recordings whose track files are playlists naming the user's own
// media or a pipe: nothing of the named file is shown or exported, the pipe is never opened,
// the program answers a forwarded request and ends when asked to.
#include "model/capture_project.h"
#include "model/json_codec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "support/media_files.h"
#include "support/pipe_trap.h"
// Xlib last: its macros clash with Qt and GoogleTest names.
#include "x11/kelvoran_sandbox.h"
#include "x11/private_display.h"

namespace {

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An HLS playlist naming `named`, padded with comments past `length` bytes.
QByteArray hlsPlaylist(const QString& named, qint64 length)
{
    QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXTINF:10.0,\n"
                      + named.toUtf8() + "\n#EXT-X-ENDLIST\n";
    while (text.size() <= length)
        text += "#" + QByteArray(70, 'x') + "\n";
    return text;
}

// A DASH manifest naming `named`.
QByteArray dashManifest(const QString& named, bool audio)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" mediaPresentationDuration=\"PT2S\" "
           "minBufferTime=\"PT1S\" profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n"
           "<Period><AdaptationSet><Representation id=\"1\" bandwidth=\"1000\" mimeType=\""
           + QByteArray(audio ? "audio/mp4" : "video/mp4") + "\"><BaseURL>" + named.toUtf8()
           + "</BaseURL></Representation></AdaptationSet></Period>\n</MPD>\n";
}

// The user's own picture is pure magenta, a colour Kelvoran never draws.
int magentaPixels(const QImage& image)
{
    int found = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            found += c.red() > 230 && c.green() < 40 && c.blue() > 230 ? 1 : 0;
        }
    return found;
}

// The loudest sample of a file's sound, mixed to one channel; 0 without sound.
float loudest(const QString& path)
{
    const MediaFiles::Run decoded =
        MediaFiles::run("ffmpeg", {"-v", "error", "-nostdin", "-i", path, "-vn", "-f", "f32le", "-ac", "1", "-"});
    float peak = 0;
    const auto* samples = reinterpret_cast<const float*>(decoded.out.constData());
    for (qsizetype i = 0; i < decoded.out.size() / qsizetype(sizeof(float)); ++i)
        peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

class ListingTracksApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.ok()) << "Xvfb did not start";
        ASSERT_TRUE(QDir().mkpath(sandbox.root.filePath("home/Videos")));
        // The user's own media, their index first as most programs write them: a magenta clip
        // and a loud tone.
        MediaFiles::ffmpeg({"-f", "lavfi", "-i", "color=c=magenta:size=320x180:rate=30", "-t", "2", "-c:v", "libx264",
                            "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-movflags", "+faststart", ownClip()});
        MediaFiles::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:duration=2", "-c:a", "aac", "-movflags",
                            "+faststart", ownTone()});
    }

    QString ownClip() const { return sandbox.root.filePath("home/Videos/holiday.mp4"); }
    QString ownTone() const { return sandbox.root.filePath("home/Videos/tone.m4a"); }

    // A finished recording "Talk" of two seconds outside the library, its screen a dark
    // green clip of its own unless `screen` replaces it, with `microphone` when given.
    QString package(const QByteArray& screen, const QByteArray& microphone = {})
    {
        const QString folder = sandbox.root.filePath("Talk.kelvoranrecording");
        QDir(folder).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString screenPath = QDir(folder).filePath("screen.mov");
        if (screen.isEmpty())
            MediaFiles::ffmpeg({"-f", "lavfi", "-i", "color=c=0x206040:size=320x180:rate=30", "-t", "2", "-c:v",
                                "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", screenPath});
        else
            write(screenPath, screen);
        CaptureProject project("Talk", "video", 320, 180);
        project.duration = 2;
        project.edits.end = 2;
        project.screen = MediaFile{"screen.mov", 0};
        if (!microphone.isEmpty()) {
            write(QDir(folder).filePath("microphone.m4a"), microphone);
            project.microphone = MediaFile{"microphone.m4a", 0};
        }
        write(QDir(folder).filePath("project.json"), Json::encode(project, Json::Pretty));
        return folder;
    }

    // The program's visible windows titled Kelvoran: its main window and any alert.
    QStringList kelvoranWindows() const
    {
        return sandbox.xdotool(
            {"search", "--onlyvisible", "--pid", QString::number(sandbox.app.processId()), "--name", "^Kelvoran$"});
    }

    int packagesInLibrary() const
    {
        return QDir(QDir(sandbox.captures()).filePath("Recordings"))
            .entryList({"*.kelvoranrecording"}, QDir::Dirs | QDir::Hidden)
            .size();
    }

    // A forwarded request is taken at once, not queued behind a waiting program.
    void expectAnswers()
    {
        QString errors;
        EXPECT_EQ(sandbox.request("kelvoran://library", {}, &errors), 0);
        EXPECT_EQ(errors, "");
    }

    // SIGTERM, then the program ends by itself and cleanly. How long it took is printed, not
    // judged: timings belong to bench/.
    void expectCleanQuit(const char* what)
    {
        QElapsedTimer clock;
        clock.start();
        ::kill(static_cast<pid_t>(sandbox.app.processId()), SIGTERM);
        ASSERT_TRUE(sandbox.app.waitForFinished(60000)) << what << ": still running a minute after SIGTERM";
        std::printf("%s: ended %lld ms after SIGTERM\n", what, static_cast<long long>(clock.elapsed()));
        EXPECT_EQ(sandbox.app.exitStatus(), QProcess::NormalExit) << what;
        EXPECT_EQ(sandbox.app.exitCode(), 0) << what;
    }

    PrivateDisplay server{QSize(1280, 800)};
    Sandbox sandbox{server.name(), {}};
    int snapshots = 0;
};

TEST_F(ListingTracksApp, AScreenNamingTheUsersClipOrAPipeShowsNothingOfIt)
{
    PipeTrap pipe(sandbox.root.filePath("home/pipe.ts"));
    ASSERT_TRUE(pipe.made());
    const struct {
        const char* what;
        QByteArray screen;
    } cases[] = {
        {"a DASH manifest naming the user's clip", dashManifest(ownClip(), false)},
        {"an HLS playlist naming the user's clip", hlsPlaylist(ownClip(), QFileInfo(ownClip()).size())},
        {"an HLS playlist naming a pipe", hlsPlaylist(sandbox.root.filePath("home/pipe.ts"), 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = package(c.screen);
        ASSERT_TRUE(sandbox.start({folder})) << "the launch did not finish";
        ASSERT_TRUE(waitUntil([&] { return packagesInLibrary() == 1; }, 60000)) << "the recording was not opened";
        const QStringList window = sandbox.placedMainWindow(QSize(1190, 780));
        ASSERT_FALSE(window.isEmpty()) << "the main window did not come up";
        // The editor says the screen cannot be read, unless it shows the user's picture.
        const QString snapshot = QString("listing-screen-%1").arg(++snapshots);
        ASSERT_TRUE(
            waitUntil([&] { return kelvoranWindows().size() >= 2 || magentaPixels(sandbox.grabScreen(snapshot)) > 0; },
                      60000))
            << "neither an alert nor a picture showed";
        EXPECT_EQ(magentaPixels(sandbox.grabScreen(snapshot)), 0) << "the user's picture shows";
        EXPECT_FALSE(pipe.opened()) << "the program opened the pipe";
        expectAnswers();
        expectCleanQuit(c.what);
        QDir(QDir(sandbox.captures()).filePath("Recordings")).removeRecursively();
    }
}

TEST_F(ListingTracksApp, AMicrophoneNamingTheUsersToneIsNotExported)
{
    const QString folder = package({}, hlsPlaylist(ownTone(), QFileInfo(ownTone()).size()));
    ASSERT_GT(loudest(ownTone()), 0.1) << "the tone is loud, so its absence is seen";
    ASSERT_TRUE(sandbox.start({folder})) << "the launch did not finish";
    const QStringList window = sandbox.placedMainWindow(QSize(1190, 780));
    ASSERT_FALSE(window.isEmpty()) << "no window";
    // The editor says the microphone cannot be read; the alert is taken away as a user would.
    QStringList windows;
    ASSERT_TRUE(waitUntil([&] { return (windows = kelvoranWindows()).size() >= 2; }, 60000)) << "no alert";
    EXPECT_EQ(magentaPixels(sandbox.grabScreen("listing-microphone")), 0);
    windows.removeAll(window.first());
    ASSERT_FALSE(windows.isEmpty());
    sandbox.xdotool({"windowfocus", "--sync", windows.first()});
    sandbox.xdotool({"key", "Return"});
    ASSERT_TRUE(waitUntil([&] { return kelvoranWindows().size() == 1; }, 20000)) << "the alert stayed";
    // Export… sits at the right end of the editor's header; the file dialog proposes Talk.mp4
    // in the home folder.
    const QRect frame = sandbox.windowGeometry(window.first());
    ASSERT_TRUE(sandbox.exportWithProposedName([&] {
        sandbox.click({frame.right() - 45, frame.top() + 52});
    })) << "no export sheet or no file dialog";
    const QString exported = sandbox.root.filePath("home/Talk.mp4");
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(exported) || kelvoranWindows().size() >= 2; }, 120000))
        << "the export neither ended nor failed";
    sandbox.grabScreen("listing-export");
    EXPECT_LT(loudest(exported), 0.01) << "the export holds the user's tone";
    expectAnswers();
    expectCleanQuit("a microphone naming the user's tone");
}

} // namespace

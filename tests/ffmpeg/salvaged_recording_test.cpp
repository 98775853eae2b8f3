// A recording process killed outright leaves a package that salvages into a recording whose
// every track reads and decodes to its end.
#include "decoded_track.h"

#include "library/library.h"
#include "library/recording_recovery.h"
#include "model/json_codec.h"
#include "platform/ffmpeg/ffmpeg_track_salvager.h"
#include "platform/memory_defaults.h"
#include "support/media_files.h"
#include "support/run_task.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace {

TEST(SalvagedRecording, KilledRecorderPackageDecodesToItsEnd)
{
    QTemporaryDir root;
    const QString package = root.filePath("Recordings/Killed.kelvoranrecording");
    ASSERT_TRUE(QDir().mkpath(package));
    CaptureProject project(QStringLiteral("Killed"), QStringLiteral("video"), 640, 360);
    project.screen = MediaFile{QStringLiteral("screen.mov"), 0};
    project.systemAudio = MediaFile{QStringLiteral("system.m4a"), 0};
    {
        QFile checkpoint(package + "/recording-in-progress.json");
        ASSERT_TRUE(checkpoint.open(QIODevice::WriteOnly));
        checkpoint.write(Json::encode(project, Json::Compact));
    }

    QProcess recorder;
    recorder.start(QStringLiteral(TRACK_WRITER_HELPER), {package});
    ASSERT_TRUE(recorder.waitForStarted());
    // About five seconds of recording, then a kill with no chance to finish the files.
    QByteArray output;
    while (!output.contains("frames 150\n") && recorder.state() == QProcess::Running) {
        recorder.waitForReadyRead(1000);
        output += recorder.readAllStandardOutput();
    }
    recorder.kill();
    ASSERT_TRUE(recorder.waitForFinished());
    ASSERT_EQ(recorder.exitStatus(), QProcess::CrashExit);
    const QByteArray screenBefore = MediaFiles::readAll(package + "/screen.mov");
    const QByteArray systemBefore = MediaFiles::readAll(package + "/system.m4a");

    MemoryDefaults defaults;
    Library library(root.path(), defaults);
    ASSERT_EQ(library.interrupted().size(), 1);
    FfmpegTrackSalvager salvager;
    const CaptureProject recovered =
        runTask(RecordingRecovery::recover(library.interrupted().first(), library, salvager), 60000);

    ASSERT_TRUE(recovered.screen && recovered.systemAudio);
    const DecodedTrack screen = decodeTrack(package + "/" + recovered.screen->name);
    EXPECT_TRUE(screen.readToEnd);
    EXPECT_EQ(screen.codec, "h264");
    ASSERT_FALSE(screen.packets.empty());
    EXPECT_EQ(screen.pictures.size(), screen.packets.size()) << "no cut-off packet was copied";
    EXPECT_NEAR(recovered.duration, screen.packets.back().pts + 1.0 / 30, 1e-3);
    EXPECT_NEAR(screen.end(), recovered.duration, 1e-3);
    EXPECT_GE(recovered.duration, 2.0);

    const DecodedTrack system = decodeTrack(package + "/" + recovered.systemAudio->name);
    EXPECT_TRUE(system.readToEnd);
    EXPECT_EQ(system.codec, "aac");
    EXPECT_GT(system.samples.size(), 0u);

    EXPECT_EQ(MediaFiles::readAll(package + "/screen.mov"), screenBefore);
    EXPECT_EQ(MediaFiles::readAll(package + "/system.m4a"), systemBefore);
    EXPECT_TRUE(library.interrupted().isEmpty());
}

} // namespace

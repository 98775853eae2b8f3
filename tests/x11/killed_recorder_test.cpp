// A recording process killed outright leaves a package the library offers as interrupted.
#include "decoded_track.h"
#include "library/library.h"
#include "support/pulse_test_daemon.h"
#include "platform/memory_defaults.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "private_display.h" // Xlib last: its macros clash with Qt's headers

namespace {

TEST(KilledRecorder, LeavesACheckpointAndTracksTheLibraryListsAsInterrupted)
{
    PrivateDisplay server;
    ASSERT_TRUE(server.ok());
    QTemporaryDir root;
    const QString package = root.filePath("Recordings/Killed.kelvoranrecording");
    ASSERT_TRUE(QDir().mkpath(package));

    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", server.name());
    helper.setProcessEnvironment(environment);
    helper.start(RECORDER_HELPER, {package});
    ASSERT_TRUE(helper.waitForStarted());
    QByteArray output;
    double recorded = 0;
    // Past the first fragment and the checkpoint written two seconds after the first.
    while (recorded < 4.5 && helper.state() == QProcess::Running) {
        helper.waitForReadyRead(1000);
        output += helper.readAllStandardOutput();
        const QList<QByteArray> lines = output.trimmed().split('\n');
        recorded = lines.last().split(' ').value(1).toDouble();
    }
    ASSERT_GE(recorded, 4.5) << helper.readAllStandardError().toStdString();
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished());
    ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit);

    MemoryDefaults defaults;
    Library library(root.path(), defaults);
    ASSERT_EQ(library.interrupted().size(), 1);
    const CaptureProject& project = library.interrupted().front();
    EXPECT_EQ(project.name, "Killed");
    EXPECT_TRUE(project.isVideo());
    ASSERT_TRUE(project.screen.has_value());
    EXPECT_EQ(project.screen->name, "screen.mov");
    EXPECT_LT(project.screen->offset, 0.2);
    // Written two seconds apart at most while samples came in.
    EXPECT_GE(project.duration, recorded - 2.5);
    EXPECT_LE(project.duration, recorded);
    EXPECT_DOUBLE_EQ(project.edits.end, project.duration);
    ASSERT_TRUE(project.clicks.has_value());
    EXPECT_TRUE(project.clicks->isEmpty());

    const DecodedTrack screen = decodeTrack(QDir(package).filePath("screen.mov"));
    EXPECT_EQ(screen.codec, "h264");
    ASSERT_FALSE(screen.packets.empty());
    // All but the fragment being written (two seconds) and the encoder's few frames.
    EXPECT_GE(screen.packets.back().pts, recorded - 3.0);
}

// The sound tracks reach the disk as often as the screen's: a kill a little over three
// seconds in loses at most the fragment being written of each, and none is left empty.
TEST(KilledRecorder, SoundTracksKeepAllButTheFragmentBeingWritten)
{
    PrivateDisplay server;
    ASSERT_TRUE(server.ok());
    PulseTestDaemon pulse;
    ASSERT_TRUE(pulse.problem().isEmpty()) << pulse.problem().toStdString();
    QTemporaryDir root;
    const QString package = root.filePath("Recordings/Killed.kelvoranrecording");
    ASSERT_TRUE(QDir().mkpath(package));

    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", server.name());
    helper.setProcessEnvironment(environment);
    helper.start(RECORDER_HELPER, {package, "sound"});
    ASSERT_TRUE(helper.waitForStarted());
    QByteArray output;
    double recorded = 0;
    while (recorded < 3.2 && helper.state() == QProcess::Running) {
        helper.waitForReadyRead(1000);
        output += helper.readAllStandardOutput();
        const QList<QByteArray> lines = output.trimmed().split('\n');
        recorded = lines.last().split(' ').value(1).toDouble();
    }
    ASSERT_GE(recorded, 3.2) << helper.readAllStandardError().toStdString();
    helper.kill();
    ASSERT_TRUE(helper.waitForFinished());

    MemoryDefaults defaults;
    Library library(root.path(), defaults);
    ASSERT_EQ(library.interrupted().size(), 1);
    const CaptureProject& project = library.interrupted().front();
    ASSERT_TRUE(project.microphone.has_value());
    ASSERT_TRUE(project.systemAudio.has_value());
    for (const MediaFile& file : {*project.microphone, *project.systemAudio}) {
        SCOPED_TRACE(file.name.toStdString());
        const DecodedTrack track = decodeTrack(QDir(package).filePath(file.name));
        EXPECT_EQ(track.codec, "aac");
        ASSERT_GT(track.channels, 0);
        ASSERT_FALSE(track.samples.empty());
        const double end = file.offset + track.firstSampleTime
                           + double(track.samples.size() / size_t(track.channels)) / track.sampleRate;
        // A fragment is two seconds of sound; the encoder and the sound server hold a little more.
        EXPECT_GE(end, recorded - 2.5);
    }
}

} // namespace

// A recording process killed outright keeps its tracks up to their last fragment.
#include "decoded_track.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace {

// The frames the helper has handed to its writers so far, from its last whole line of output.
int framesReported(QProcess& process, QByteArray& buffer)
{
    buffer += process.readAllStandardOutput();
    const int end = buffer.lastIndexOf('\n');
    if (end < 0)
        return 0;
    const int start = buffer.lastIndexOf('\n', end - 1) + 1;
    return buffer.mid(start, end - start).split(' ').value(1).toInt();
}

TEST(KilledRecording, TracksDecodeUpToTheirLastFragment)
{
    QTemporaryDir dir;
    QProcess helper;
    helper.start(QStringLiteral(TRACK_WRITER_HELPER), {dir.path()});
    ASSERT_TRUE(helper.waitForStarted());
    QByteArray output;
    int frames = 0;
    // Eight seconds of recording: four fragments or more.
    while (frames < 240 && helper.state() == QProcess::Running) {
        helper.waitForReadyRead(1000);
        frames = framesReported(helper, output);
    }
    ASSERT_GE(frames, 240) << helper.readAllStandardError().toStdString();
    helper.kill(); // SIGKILL: no chance to finish the files
    ASSERT_TRUE(helper.waitForFinished());
    ASSERT_EQ(helper.exitStatus(), QProcess::CrashExit);

    const double recorded = frames / 30.0;
    const DecodedTrack screen = decodeTrack(dir.filePath("screen.mov"));
    EXPECT_EQ(screen.codec, "h264");
    // All that was read decodes but for a packet cut off by the kill; what is lost is at most
    // the fragment being written (two seconds) and the frames still in the encoder.
    EXPECT_GE(screen.pictures.size() + 1, screen.packets.size());
    ASSERT_FALSE(screen.packets.empty());
    EXPECT_GE(screen.packets.back().pts, recorded - 3.0);
    // In order, from the file's zero (a slow machine may have skipped frames on the way).
    ASSERT_DOUBLE_EQ(screen.packets.front().pts, 0.0);
    for (size_t i = 1; i < screen.packets.size(); ++i)
        ASSERT_GT(screen.packets[i].pts, screen.packets[i - 1].pts) << i;

    const DecodedTrack system = decodeTrack(dir.filePath("system.m4a"));
    EXPECT_EQ(system.codec, "aac");
    EXPECT_EQ(system.channels, 2);
    ASSERT_GT(system.channels, 0);
    EXPECT_GE(system.firstSampleTime + double(system.samples.size() / 2) / 48000, recorded - 3.0);
    // The tone plays from the file's zero; a decoder starting there fades its first AAC block in.
    EXPECT_GE(system.onset(), 0);
    EXPECT_LT(system.onset(), 1024.0 / 48000);
    EXPECT_NEAR(system.start, 0, 0.001);
}

} // namespace

#include "platform/ffmpeg/ffmpeg_track_salvager.h"

#include "model/kelv_error.h"
#include "platform/ffmpeg/ffmpeg_media_input.h"
#include "support/media_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using Container = TrackSalvager::Container;

class SalvagerTest : public testing::Test {
protected:
    QTemporaryDir tmp;
    FfmpegTrackSalvager salvager;

    QString path(const QString& name) const { return tmp.filePath(name); }

    QString copyMessage(const QString& source, const QString& target, Container container)
    {
        try {
            salvager.copyPlayable(source, target, container);
        } catch (const KelvError& e) {
            return e.message();
        }
        return {};
    }

    // Only the given names: no temporary file is left behind.
    QStringList entries() const { return QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
};

// 5 s at 30 frames per second, one fragment per second.
TEST_F(SalvagerTest, CutOffFragmentIsLeftOutAndTheRestPlays)
{
    const QString source = path("screen.mov");
    MediaFiles::makeVideo(source, 150, 30, 30);
    const QList<MediaFiles::Box> mdats = MediaFiles::boxesOfType(source, "mdat");
    const QList<MediaFiles::Box> moofs = MediaFiles::boxesOfType(source, "moof");
    ASSERT_EQ(mdats.size(), 5);

    struct Cut {
        const char* where;
        qint64 size;
        double seconds;
    };
    const QList<Cut> cuts{
        {"inside the fourth fragment's media", mdats[3].offset + mdats[3].size / 2, 3.0},
        {"inside the fourth fragment's header", moofs[3].offset + 20, 3.0},
        {"right after the third fragment", mdats[2].offset + mdats[2].size, 3.0},
        {"inside the first fragment", mdats[0].offset + 30, 0.0},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.where);
        const QString cutOff = path("cut.mov");
        QFile::remove(cutOff);
        ASSERT_TRUE(QFile::copy(source, cutOff));
        MediaFiles::truncate(cutOff, cut.size);
        const QByteArray before = MediaFiles::readAll(cutOff);
        const QString target = path("recovered.mov");
        QFile::remove(target);

        if (cut.seconds == 0) {
            EXPECT_EQ(copyMessage(cutOff, target, Container::movie), "“cut.mov” holds no complete media packet.");
            EXPECT_FALSE(QFileInfo::exists(target));
        } else {
            EXPECT_DOUBLE_EQ(salvager.copyPlayable(cutOff, target, Container::movie), cut.seconds);
            EXPECT_EQ(MediaFiles::decodeErrors(target), "");
            EXPECT_EQ(MediaFiles::decodedFrames(target), int(cut.seconds * 30));
            EXPECT_NEAR(MediaFiles::probedDuration(target), cut.seconds, 0.001);
        }
        EXPECT_EQ(MediaFiles::readAll(cutOff), before);
        const QStringList expected = cut.seconds > 0 ? QStringList{"cut.mov", "recovered.mov", "screen.mov"}
                                                     : QStringList{"cut.mov", "screen.mov"};
        EXPECT_EQ(entries(), expected);
    }
}

TEST_F(SalvagerTest, WriterKilledMidWayLeavesAPlayableCopy)
{
    const QString source = path("screen.mov");
    QProcess writer;
    writer.start("ffmpeg", QStringList{"-v",
                                       "error",
                                       "-nostdin",
                                       "-re",
                                       "-f",
                                       "lavfi",
                                       "-i",
                                       "testsrc=size=320x240:rate=30",
                                       "-c:v",
                                       "libx264",
                                       "-preset",
                                       "ultrafast",
                                       "-tune",
                                       "zerolatency",
                                       "-g",
                                       "10",
                                       "-pix_fmt",
                                       "yuv420p",
                                       "-flush_packets",
                                       "1"}
                               + MediaFiles::fragmented + QStringList{"-f", "mov", source});
    ASSERT_TRUE(writer.waitForStarted());
    // Wait for a few fragments, then end the writer as a crash would: no trailer, no flush.
    QElapsedTimer clock;
    clock.start();
    while (MediaFiles::boxesOfType(source, "mdat").size() < 4 && clock.elapsed() < 20000)
        QThread::msleep(50);
    writer.kill();
    writer.waitForFinished();
    ASSERT_GE(MediaFiles::boxesOfType(source, "mdat").size(), 4);
    const QByteArray before = MediaFiles::readAll(source);

    const QString target = path("recovered.mov");
    const double seconds = salvager.copyPlayable(source, target, Container::movie);
    EXPECT_EQ(MediaFiles::readAll(source), before);
    EXPECT_EQ(MediaFiles::decodeErrors(target), "");
    const int frames = MediaFiles::decodedFrames(target);
    EXPECT_GE(frames, 30);
    EXPECT_EQ(frames % 10, 0) << "whole fragments only";
    EXPECT_DOUBLE_EQ(seconds, frames / 30.0);
    EXPECT_EQ(MediaFiles::readAll(target).mid(4, 8), "ftypqt  ") << "a QuickTime movie";
}

TEST_F(SalvagerTest, FinishedFilesAreCopiedWhole)
{
    const QString plain = path("plain.mov");
    MediaFiles::makeVideo(plain, 60, 30, 30, false);
    EXPECT_DOUBLE_EQ(salvager.copyPlayable(plain, path("a.mov"), Container::movie), 2.0);
    EXPECT_EQ(MediaFiles::decodedFrames(path("a.mov")), 60);

    const QString finished = path("finished.mov");
    MediaFiles::makeVideo(finished, 45, 30, 15);
    EXPECT_DOUBLE_EQ(salvager.copyPlayable(finished, path("b.mov"), Container::movie), 1.5);
    EXPECT_EQ(MediaFiles::decodedFrames(path("b.mov")), 45);
}

TEST_F(SalvagerTest, LengthEndsWithTheLastCompletePacket)
{
    // 5 and 6 frames at 100 per second: exactly 0.05 s and 0.06 s.
    for (const int frames : {5, 6}) {
        const QString source = path(QString("short%1.mov").arg(frames));
        MediaFiles::makeVideo(source, frames, 100, 100);
        EXPECT_EQ(salvager.copyPlayable(source, path(QString("copy%1.mov").arg(frames)), Container::movie),
                  frames == 5 ? 0.05 : 0.06);
    }
}

TEST_F(SalvagerTest, CutOffAudioBecomesAnM4aFile)
{
    const QString source = path("microphone.m4a");
    MediaFiles::makeAudio(source, 3.0, 0.5);
    const QList<MediaFiles::Box> mdats = MediaFiles::boxesOfType(source, "mdat");
    ASSERT_GE(mdats.size(), 4);
    MediaFiles::truncate(source, mdats[3].offset + 100);
    const QString target = path("recovered.m4a");
    const double seconds = salvager.copyPlayable(source, target, Container::audio);
    // Three whole fragments of about half a second each.
    EXPECT_GT(seconds, 1.3);
    EXPECT_LT(seconds, 1.7);
    EXPECT_EQ(MediaFiles::decodeErrors(target), "");
    EXPECT_GT(MediaFiles::decodedFrames(target, "a"), 0);
    EXPECT_NEAR(MediaFiles::probedDuration(target), seconds, 0.05);
    const QByteArray head = MediaFiles::readAll(target).left(12);
    EXPECT_EQ(head.mid(4, 8), "ftypM4A ") << "an MPEG-4 audio file";
}

TEST_F(SalvagerTest, UnreadableSourcesLeaveNothingBehind)
{
    QFile garbage(path("garbage.mov"));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(4096, 'x'));
    garbage.close();
    const QString video = path("video.mov");
    MediaFiles::makeVideo(video, 30, 30, 30);

    EXPECT_EQ(copyMessage(path("missing.mov"), path("out.mov"), Container::movie), "“missing.mov” could not be read.");
    EXPECT_EQ(copyMessage(path("garbage.mov"), path("out.mov"), Container::movie), "“garbage.mov” could not be read.");
    // A movie has nothing an audio file can hold.
    EXPECT_EQ(copyMessage(video, path("out.m4a"), Container::audio), "“video.mov” holds no track that can be copied.");
    // An existing file is never overwritten.
    QFile::copy(video, path("taken.mov"));
    const QByteArray taken = MediaFiles::readAll(path("taken.mov"));
    EXPECT_EQ(copyMessage(video, path("taken.mov"), Container::movie), "“taken.mov” could not be written.");
    EXPECT_EQ(MediaFiles::readAll(path("taken.mov")), taken);
    EXPECT_EQ(entries(), (QStringList{"garbage.mov", "taken.mov", "video.mov"}));
}

// A program that is quitting copies nothing, and no part of a copy is left to pass for the
// whole. In a process of its own, since it is for good.
TEST_F(SalvagerTest, AQuittingProgramSalvagesNothing)
{
    const QString source = path("screen.mov");
    MediaFiles::makeVideo(source, 60, 30, 30);
    EXPECT_EXIT(
        {
            FfmpegMediaInput::abandonAll();
            const bool refused = copyMessage(source, path("recovered.mov"), Container::movie) == "“screen.mov” could not be read.";
            std::exit(refused && entries() == QStringList{"screen.mov"} ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace

// Recovering an interrupted recording one of whose tracks is a playlist naming the user's own
// media: that track is not recovered, and nothing of the named file enters the recording.
#include "recovery_fixture.h"

#include "library/recording_recovery.h"
#include "platform/ffmpeg/ffmpeg_track_salvager.h"
#include "support/run_task.h"

namespace {

using namespace RecoveryFixture;

// An HLS playlist naming `named`, padded with comments past the named file's size, so a
// salvage that followed it would keep every packet of it.
QByteArray playlistNaming(const QString& named)
{
    QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXTINF:10.0,\n"
                      + named.toUtf8() + "\n#EXT-X-ENDLIST\n";
    while (text.size() <= QFileInfo(named).size())
        text += "#" + QByteArray(70, 'x') + "\n";
    return text;
}

class ListingTrackRecovery : public LibraryTest {
protected:
    void SetUp() override
    {
        Tracks::get();
        // As most programs write them: the index first, so a reader need not seek.
        MediaFiles::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-frames:v", "60", "-c:v", "libx264",
                            "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-movflags", "+faststart", ownClip()});
        MediaFiles::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:duration=5", "-c:a", "aac", "-movflags",
                            "+faststart", ownTone()});
    }
    QString ownClip() const { return elsewhere.filePath("holiday.mov"); }
    QString ownTone() const { return elsewhere.filePath("tone.m4a"); }

    QTemporaryDir elsewhere;
    FfmpegTrackSalvager salvager;
    QString package = recordings() + "/Demo.kelvoranrecording";
};

TEST_F(ListingTrackRecovery, ATrackNamingTheUsersMediaIsNotRecovered)
{
    const struct {
        QString track;
        QString named;
        QStringList recovered; // the kinds of track recovered; none when the recovery fails
    } cases[] = {
        {"screen.mov", ownClip(), {}},
        {"camera.mov", ownClip(), {"screen", "microphone", "system"}},
        {"microphone.m4a", ownTone(), {"screen", "camera", "system"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.track.toStdString());
        QDir(package).removeRecursively();
        writePackage(package, interruptedRecording("Demo"));
        {
            QFile track(package + "/" + c.track);
            ASSERT_TRUE(track.open(QIODevice::WriteOnly | QIODevice::Truncate));
            track.write(playlistNaming(c.named));
        }
        auto library = openChosen();
        ASSERT_EQ(library->interrupted().size(), 1);
        const CaptureProject listed = library->interrupted().first();

        if (c.recovered.isEmpty()) {
            EXPECT_EQ(messageOf([&] { runTask(RecordingRecovery::recover(listed, *library, salvager), 60000); }),
                      RecordingRecovery::noScreenMessage);
            EXPECT_EQ(recoveredFiles(package).filter("screen"), QStringList{});
            EXPECT_EQ(library->interrupted().size(), 1);
            continue;
        }
        const CaptureProject recovered = runTask(RecordingRecovery::recover(listed, *library, salvager), 60000);
        QStringList kinds;
        for (const auto& [kind, file] :
             {std::pair{"screen", recovered.screen}, std::pair{"camera", recovered.camera},
              std::pair{"microphone", recovered.microphone}, std::pair{"system", recovered.systemAudio}}) {
            if (file)
                kinds.append(kind);
        }
        EXPECT_EQ(kinds, c.recovered);
        EXPECT_EQ(recoveredFiles(package).size(), c.recovered.size()) << "a copy of the named file was left";
        EXPECT_DOUBLE_EQ(recovered.duration, Tracks::videoSeconds);
    }
}

} // namespace

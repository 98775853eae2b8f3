// Track files that are really playlists, manifests or lists naming other files: the user's
// own media outside the package, or a pipe inside it. The readers and the salvage read them
// as movies only, so they fail as any unreadable track does, read nothing of what they name
// and never wait on the pipe.
#include "platform/audio_track_reader.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_track_salvager.h"
#include "platform/video_track_reader.h"
#include "support/media_files.h"
#include "support/pipe_trap.h"
#include "support/thrown_message.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

enum class Listing { hls, dash, ffconcat };

// A `kind` text naming `named`, padded with comments past `length` bytes, so every packet of
// the named file lies within the text's own length and a salvage would keep it.
QByteArray listing(Listing kind, const QString& named, bool audio, qint64 length)
{
    QByteArray text;
    const QByteArray name = named.toUtf8();
    const QByteArray filler(70, 'x');
    switch (kind) {
    case Listing::hls:
        text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:10\n#EXT-X-PLAYLIST-TYPE:VOD\n#EXTINF:10.0,\n" + name
               + "\n#EXT-X-ENDLIST\n";
        while (text.size() <= length)
            text += "#" + filler + "\n";
        return text;
    case Listing::dash:
        text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
               "<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" mediaPresentationDuration=\"PT1S\" "
               "minBufferTime=\"PT1S\" profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\">\n"
               "<Period><AdaptationSet><Representation id=\"1\" bandwidth=\"1000\" mimeType=\""
               + QByteArray(audio ? "audio/mp4" : "video/mp4") + "\"><BaseURL>" + name
               + "</BaseURL></Representation></AdaptationSet></Period>\n";
        while (text.size() <= length)
            text += "<!-- " + filler + " -->\n";
        return text + "</MPD>\n";
    case Listing::ffconcat:
        text = "ffconcat version 1.0\nfile '" + name + "'\n";
        while (text.size() <= length)
            text += "# " + filler + "\n";
        return text;
    }
    return text;
}

class ListingTrackFiles : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(package()));
        ASSERT_TRUE(QDir().mkpath(home.filePath("Videos")));
        // The user's own media: a clip and a tone, their index first as most programs write them.
        MediaFiles::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10", "-frames:v", "40", "-c:v", "libx264",
                            "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-movflags", "+faststart", ownVideo()});
        MediaFiles::ffmpeg({"-f", "lavfi", "-i", "sine=frequency=1000:duration=3", "-c:a", "aac", "-movflags",
                            "+faststart", ownAudio()});
    }

    QString package() const { return home.filePath("Received.kelvoranrecording"); }
    QString ownVideo() const { return home.filePath("Videos/holiday.mp4"); }
    QString ownAudio() const { return home.filePath("Videos/tone.m4a"); }
    QStringList packageFiles() const
    {
        return QDir(package()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
    }

    QTemporaryDir home;
};

TEST_F(ListingTrackFiles, AListNamingOtherFilesIsAnUnreadableTrack)
{
    PipeTrap pipe(QDir(package()).filePath("pipe.ts"));
    ASSERT_TRUE(pipe.made());
    FfmpegMediaProbe probe;
    FfmpegMediaReaders readers;
    FfmpegTrackSalvager salvager;

    const struct {
        const char* what;
        Listing kind;
    } kinds[] = {{"an HLS playlist", Listing::hls},
                 {"a DASH manifest", Listing::dash},
                 {"an ffconcat list", Listing::ffconcat}};
    const struct {
        QString track;
        bool audio;
    } tracks[] = {{"screen.mov", false}, {"microphone.m4a", true}};
    for (const auto& kind : kinds) {
        for (const auto& track : tracks) {
            const QString own = track.audio ? ownAudio() : ownVideo();
            const struct {
                const char* what;
                QString named;
            } nameds[] = {{"the user's file by its path", own},
                          {"the user's file as a file: URL", "file:" + own},
                          {"the user's file from the package", "../Videos/" + QFileInfo(own).fileName()},
                          {"a pipe in the package", "pipe.ts"}};
            for (const auto& named : nameds) {
                SCOPED_TRACE(QString("%1 as %2 naming %3").arg(kind.what, track.track, named.what).toStdString());
                const QString file = QDir(package()).filePath(track.track);
                {
                    QFile out(file);
                    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                    out.write(listing(kind.kind, named.named, track.audio, QFileInfo(own).size()));
                }
                const QStringList before = packageFiles();
                const MediaType type = track.audio ? MediaType::audio : MediaType::video;

                const QString unreadable = "The media file “" + track.track + "” could not be read";
                const QString probed = thrownMessage([&] { probe.firstTrack(file, type); }).value_or("the probe read it");
                EXPECT_TRUE(probed.startsWith(unreadable)) << probed.toStdString();
                const QString opened = thrownMessage([&] {
                                           if (track.audio)
                                               readers.openAudio(file, {48000, 1});
                                           else
                                               readers.openVideo(file);
                                       }).value_or("a reader opened it");
                EXPECT_TRUE(opened.startsWith(unreadable)) << opened.toStdString();

                const QString target = QDir(package()).filePath(track.audio ? "recovered.m4a" : "recovered.mov");
                const auto container = track.audio ? TrackSalvager::Container::audio : TrackSalvager::Container::movie;
                const QString salvaged =
                    thrownMessage([&] { salvager.copyPlayable(file, target, container); }).value_or("it was copied");
                EXPECT_EQ(salvaged.toStdString(), "“" + track.track.toStdString() + "” could not be read.");
                EXPECT_EQ(packageFiles().join(' ').toStdString(), before.join(' ').toStdString()) << "a copy was left";
                EXPECT_FALSE(pipe.opened()) << "the pipe was opened";
            }
        }
    }
}

} // namespace

#include "app/lazy_media_services.h"
#include "app/media_loader.h"
#include "model/kelv_error.h"
#include "platform/audio_track_reader.h"
#include "platform/device_capture.h"
#include "platform/gif_file.h"
#include "platform/media_probe.h"
#include "platform/media_readers.h"
#include "platform/movie_file.h"
#include "platform/track_file.h"
#include "platform/track_salvager.h"
#include "platform/video_frames.h"
#include "platform/video_track_reader.h"
#include "support/media_files.h"
#include "support/thrown_message.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <vector>

namespace {

class MediaModuleTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        clip = dir.filePath("clip.mov");
        MediaFiles::makeVideo(clip, 20, 10, 5);
    }

    QTemporaryDir dir;
    QString clip;
};

// The module built with the program: its services answer as FFmpeg's own, whether the load
// was begun ahead or is done on first use.
TEST_F(MediaModuleTest, ServicesWorkThroughTheLoadedModule)
{
    for (const bool startedAhead : {true, false}) {
        SCOPED_TRACE(startedAhead ? "load begun ahead" : "load on first use");
        MediaLoader loader(KELVORAN_MEDIA_MODULE);
        if (startedAhead)
            loader.start();
        LazyMediaServices media(loader);

        const std::optional<MediaTrackInfo> video = media.probe().firstTrack(clip, MediaType::video);
        ASSERT_TRUE(video);
        EXPECT_EQ(video->naturalSize, QSizeF(160, 120));
        EXPECT_NEAR(video->duration, 2.0, 0.15);
        EXPECT_FALSE(media.probe().firstTrack(clip, MediaType::audio));

        const QImage frame = media.videoFrames().frame(clip, 1.0, QSize(80, 80));
        EXPECT_EQ(frame.size(), QSize(80, 60));

        const std::unique_ptr<VideoTrackReader> reader = media.readers().openVideo(clip);
        ASSERT_TRUE(reader);
        EXPECT_EQ(reader->size(), QSize(160, 120));

        const QString copy = dir.filePath(startedAhead ? "ahead.mov" : "first-use.mov");
        EXPECT_NEAR(media.salvager().copyPlayable(clip, copy, TrackSalvager::Container::movie), 2.0, 0.15);
        EXPECT_TRUE(QFile::exists(copy));

        EXPECT_TRUE(media.trackFiles().create(dir.filePath("track.mov"), TrackFileType::quickTimeMovie));
        EXPECT_TRUE(media.gifs().create(dir.filePath("moving.gif"), GifSettings{QSize(16, 16)}));
    }
}

// Errors thrown inside the module reach the program as its own, sentence and all.
TEST_F(MediaModuleTest, TheModulesErrorsCrossIntoTheProgram)
{
    MediaLoader loader(KELVORAN_MEDIA_MODULE);
    loader.start();
    LazyMediaServices media(loader);
    const QString text = dir.filePath("notes.txt");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie at all\n");
    file.close();

    const std::optional<QString> probed = thrownMessage([&] { media.probe().firstTrack(text, MediaType::video); });
    ASSERT_TRUE(probed);
    EXPECT_TRUE(probed->contains("notes.txt")) << probed->toStdString();
    EXPECT_TRUE(thrownMessage([&] { media.readers().openAudio(text); }));
    EXPECT_TRUE(media.videoFrames().frame(text, 0, QSize(10, 10)).isNull());
}

// Threads asking at once while the load runs all wait for it and get their answers.
TEST_F(MediaModuleTest, ThreadsAskingWhileItLoadsAllGetAnswers)
{
    MediaLoader loader(KELVORAN_MEDIA_MODULE);
    LazyMediaServices media(loader);
    loader.start();
    std::vector<std::future<std::optional<MediaTrackInfo>>> probes;
    for (int i = 0; i < 6; ++i)
        probes.push_back(std::async(std::launch::async, [&] { return media.probe().firstTrack(clip, MediaType::video); }));
    for (auto& probe : probes) {
        const std::optional<MediaTrackInfo> info = probe.get();
        ASSERT_TRUE(info);
        EXPECT_EQ(info->naturalSize, QSizeF(160, 120));
    }
}

struct BrokenModule {
    const char* name;
    // Makes the module file in `dir` and returns its path.
    std::function<QString(const QTemporaryDir&)> make;
    const char* reason; // a part of the system's reason
};

// A module that is missing, no program file or not Kelvoran's: every service fails the way
// it fails otherwise, with a sentence naming the file, and nothing crashes.
TEST(MediaLoader, AModuleThatCannotLoadGivesReadableErrorsOnUse)
{
    const std::vector<BrokenModule> modules = {
        {"missing", [](const QTemporaryDir& d) { return d.filePath("kelvoran-media.so"); }, "No such file"},
        {"not a program file",
         [](const QTemporaryDir& d) {
             QFile file(d.filePath("kelvoran-media.so"));
             if (file.open(QIODevice::WriteOnly))
                 file.write(QByteArray(4096, 'x'));
             return file.fileName();
         },
         "kelvoran-media.so"},
        // A library without the module's entry.
        {"no entry", [](const QTemporaryDir&) { return QStringLiteral("libm.so.6"); }, "kelvoranMediaFactories"},
    };
    for (const BrokenModule& module : modules) {
        SCOPED_TRACE(module.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = module.make(dir);
        MediaLoader loader(path);
        loader.start();
        LazyMediaServices media(loader);

        const std::vector<std::pair<const char*, std::function<void()>>> throwing = {
            {"probe", [&] { media.probe().firstTrack(dir.filePath("a.mov"), MediaType::video); }},
            {"video reader", [&] { media.readers().openVideo(dir.filePath("a.mov")); }},
            {"audio reader", [&] { media.readers().openAudio(dir.filePath("a.m4a")); }},
            {"salvage",
             [&] { media.salvager().copyPlayable(dir.filePath("a.mov"), dir.filePath("b.mov"), TrackSalvager::Container::movie); }},
            {"track file", [&] { media.trackFiles().create(dir.filePath("c.mov"), TrackFileType::quickTimeMovie); }},
            {"movie", [&] { media.movies().create(dir.filePath("d.mp4"), MovieSettings{}); }},
            {"camera", [&] { media.devices().openCamera(CaptureDevice{}, QSize(640, 480)); }},
            {"microphone", [&] { media.devices().openMicrophone(CaptureDevice{}, AudioStreamDescription{}); }},
        };
        for (const auto& [call, run] : throwing) {
            SCOPED_TRACE(call);
            const std::optional<QString> message = thrownMessage(run);
            ASSERT_TRUE(message);
            EXPECT_TRUE(message->startsWith(QStringLiteral("Kelvoran could not load its media program file “%1” (").arg(path)))
                << message->toStdString();
            EXPECT_TRUE(message->contains(QLatin1String(module.reason))) << message->toStdString();
        }
        EXPECT_TRUE(media.devices().devices(MediaType::video).isEmpty());
        EXPECT_FALSE(media.devices().defaultDevice(MediaType::audio));
        EXPECT_FALSE(media.devices().systemAudioDevice());
        EXPECT_TRUE(media.videoFrames().frame(dir.filePath("a.mov"), 0, QSize(10, 10)).isNull());
        EXPECT_FALSE(media.gifs().create(dir.filePath("e.gif"), GifSettings{QSize(16, 16)}));
        EXPECT_FALSE(QFile::exists(dir.filePath("c.mov")) || QFile::exists(dir.filePath("d.mp4")) ||
                     QFile::exists(dir.filePath("e.gif")));
    }
}

} // namespace

// Loading the media lanes: pictures and levels of recordings written the way the recorder
// writes them, read back through FFmpeg; and loads cancelled or replaced part way, held at
// a chosen step by fakes.
#include "timeline_host.h"

#include "platform/audio_track_reader.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "platform/ffmpeg/ffmpeg_video_frames.h"
#include "platform/video_frames.h"
#include "platform/video_track_reader.h"
#include "support/event_wait.h"
#include "support/run_task.h"
#include "support/test_clips.h"
#include "timeline/timeline_media_loader.h"

#include <QDir>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <condition_variable>
#include <mutex>

namespace {

constexpr int patience = 120000; // ms; other builds share the machine

// Pictures in a colour named by the file they come from. While held, each request waits
// until the test lets it go; listed requests (by number, from 0) give nothing.
class HeldFrames final : public VideoFrames {
public:
    QImage frame(const QString& path, double seconds, QSize bounds) override
    {
        std::unique_lock lock(mutex_);
        const int number = int(requests_.size());
        requests_.append({path, seconds});
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return !held_; });
        --waiting_;
        if (failing.contains(number))
            return {};
        QImage picture(QSize(160, 90).boundedTo(bounds), QImage::Format_RGB32);
        picture.fill(path.contains(QLatin1String("second")) ? Qt::blue : Qt::red);
        return picture;
    }

    void hold()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        held_ = false;
        changed_.notify_all();
    }
    // Waits until `count` requests have been made and the last one is waiting.
    bool waitForRequests(int count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(patience),
                                 [&] { return requests_.size() >= count && waiting_ > 0; });
    }
    qsizetype requestCount()
    {
        std::lock_guard lock(mutex_);
        return requests_.size();
    }

    QSet<int> failing;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    QList<QPair<QString, double>> requests_;
    int waiting_ = 0;
    bool held_ = false;
};

// Audio of ten seconds that stops after its 50th buffer until the test lets it go on.
class HeldReaders final : public MediaReaders {
public:
    std::unique_ptr<VideoTrackReader> openVideo(const QString&) override { return nullptr; }
    std::unique_ptr<AudioTrackReader> openAudio(const QString&, AudioReadFormat) override
    {
        struct Reader final : AudioTrackReader {
            HeldReaders& owner;
            explicit Reader(HeldReaders& o) : owner(o) {}
            int sampleRate() const override { return 48000; }
            int channels() const override { return 1; }
            double duration() const override { return 10; }
            std::optional<AudioBuffer> next() override
            {
                std::unique_lock lock(owner.mutex);
                if (++owner.taken == 50) {
                    owner.held = true;
                    owner.changed.notify_all();
                    owner.changed.wait(lock, [this] { return owner.released; });
                }
                if (owner.taken > 256)
                    return std::nullopt;
                return AudioBuffer{(owner.taken - 1) * 10.0 / 256, std::vector<float>(1024, 0.25f)};
            }
            void seek(double) override { ADD_FAILURE() << "a waveform reads straight through"; }
        };
        return std::make_unique<Reader>(*this);
    }
    bool isHeld()
    {
        std::lock_guard lock(mutex);
        return held;
    }
    void release()
    {
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    }

    std::mutex mutex;
    std::condition_variable changed;
    int taken = 0;
    bool held = false;
    bool released = false;
};

// Every store of a loader, in order.
struct Stores {
    struct Store {
        QString lane;
        QList<QImage> frames;
        AudioWaveformData wave;
    };
    QList<Store> all;

    TimelineMediaLoader::Sink sink()
    {
        return {[this](QList<QImage> f) { all.append({QStringLiteral("screen"), f, {}}); },
                [this](QList<QImage> f) { all.append({QStringLiteral("camera"), f, {}}); },
                [this](AudioWaveformData w) { all.append({QStringLiteral("microphone"), {}, w}); },
                [this](AudioWaveformData w) { all.append({QStringLiteral("system"), {}, w}); }};
    }
    QStringList lanes(qsizetype from = 0) const
    {
        QStringList names;
        for (qsizetype i = from; i < all.size(); ++i)
            names << all[i].lane;
        return names;
    }
    // Whether every store from `from` up to `to` is empty.
    bool empty(qsizetype from, qsizetype to) const
    {
        for (qsizetype i = from; i < to; ++i) {
            if (!all[i].frames.isEmpty() || !all[i].wave.bins.isEmpty())
                return false;
        }
        return true;
    }
};

const QStringList resets{"screen", "camera", "microphone", "system"};

CaptureProject packageProject(const QString& screen, const QString& camera, double duration = 10)
{
    CaptureProject project(QStringLiteral("Demo"), QStringLiteral("video"), 1920, 1080);
    project.duration = duration;
    project.edits.end = duration;
    project.screen = MediaFile{screen, 0};
    project.camera = MediaFile{camera, 2.5};
    return project;
}

QList<int> indicesOf(const QList<QImage>& pictures)
{
    QList<int> indices;
    for (const QImage& picture : pictures)
        indices << TestClips::readIndex(picture);
    return indices;
}

// A recording package: a screen and a camera of ten seconds at ten frames a second, each
// frame showing its number, the camera starting 2.5 s in, a microphone of `microphone`
// seconds and, when asked, computer audio.
struct Package {
    QTemporaryDir dir;
    bool ok = false;

    explicit Package(double microphone = 4, bool systemAudio = false) : ok(write(dir.path(), microphone, systemAudio)) {}

    static bool write(const QString& folder, double microphone, bool systemAudio)
    {
        FfmpegTrackFiles files;
        const QDir into(folder);
        const TestClips::VideoClip clip{QSize(320, 180), 100, 10, 0};
        const TestClips::AudioClip sound{microphone, 48000, 1, {{0, microphone, 0.3}}};
        return into.mkpath(".") && TestClips::writeVideo(into.filePath("screen.mov"), clip, files) &&
               TestClips::writeVideo(into.filePath("camera.mov"), clip, files) &&
               TestClips::writeAudio(into.filePath("microphone.m4a"), sound, files) &&
               (!systemAudio || TestClips::writeAudio(into.filePath("system.m4a"), sound, files));
    }
};

TEST(TimelineMediaLoader, ThumbnailsShowTheFramesOfTheRequestedTimes)
{
    Package package(4, true);
    ASSERT_TRUE(package.ok);
    FfmpegVideoFrames frames;
    FfmpegMediaReaders readers;
    CaptureProject project = packageProject("screen.mov", "camera.mov");
    project.microphone = MediaFile{QStringLiteral("gone.m4a"), 0}; // listed but missing
    project.systemAudio = MediaFile{QStringLiteral("system.m4a"), 0};
    TimelineHost host(project, 0, package.dir.path());
    TimelineMediaLoader::attach(*host.view, frames, readers);

    // The lanes fill in order, the computer audio last.
    ASSERT_TRUE(waitUntil([&] { return !host.view->systemWave().bins.isEmpty(); }, patience));
    const QList<QImage> screen = host.view->screenFrames();
    EXPECT_THAT(indicesOf(screen), ::testing::ElementsAre(0, 10, 20, 30, 40, 50, 60, 70, 80, 90));
    // The camera's own times: 0, 0, 0, 0.5, 1.5 … 6.5 s.
    EXPECT_THAT(indicesOf(host.view->cameraFrames()), ::testing::ElementsAre(0, 0, 0, 5, 15, 25, 35, 45, 55, 65));
    for (const QImage& picture : screen)
        EXPECT_EQ(picture.size(), QSize(160, 90));
    EXPECT_NEAR(host.view->systemWave().duration, 4, 0.1);
    EXPECT_EQ(host.view->systemWave().bins.size(), 256);
    EXPECT_TRUE(host.view->microphoneWave().bins.isEmpty());

    // Zooming and the host's updates load nothing again; another project starts afresh.
    auto* zoom = host.view->findChild<QSlider*>(QStringLiteral("zoom"));
    zoom->setValue(zoom->maximum());
    host.view->setTime(5);
    host.project.edits.start = 1;
    host.view->refresh();
    EXPECT_EQ(host.view->screenFrames().size(), 10);
    host.project.id = QUuid::createUuid();
    host.project.camera.reset();
    host.view->refresh();
    EXPECT_TRUE(host.view->screenFrames().isEmpty());
    EXPECT_TRUE(host.view->systemWave().bins.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return !host.view->systemWave().bins.isEmpty(); }, patience));
    EXPECT_EQ(host.view->screenFrames().size(), 10);
    EXPECT_TRUE(host.view->cameraFrames().isEmpty());
}

TEST(TimelineMediaLoader, BrokenFilesLeaveTheirLanesEmptyAndTheRestLoads)
{
    Package package;
    ASSERT_TRUE(package.ok);
    QFile text(package.dir.filePath("notes.mov"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a movie at all\n");
    text.close();
    FfmpegVideoFrames frames;
    FfmpegMediaReaders readers;

    struct Case {
        const char* what;
        QString screen;
        QString microphone;
        int pictures;
        bool bars;
    };
    const Case cases[] = {
        {"a missing screen file", "gone.mov", "microphone.m4a", 0, true},
        {"a screen file that is no media", "notes.mov", "microphone.m4a", 0, true},
        {"a screen file in place of the microphone", "screen.mov", "screen.mov", 10, false},
        {"an unreadable microphone file", "screen.mov", "notes.mov", 10, false},
    };
    for (const Case& c : cases) {
        Stores stores;
        TimelineMediaLoader loader(frames, readers, stores.sink());
        CaptureProject project = packageProject(c.screen, "camera.mov");
        project.microphone = MediaFile{c.microphone, 0};
        loader.start(project, package.dir.path());
        ASSERT_TRUE(waitUntilDone(loader.task(), patience)) << c.what;
        ASSERT_EQ(stores.lanes(4), QStringList({"screen", "camera", "microphone"})) << c.what;
        EXPECT_EQ(stores.all[4].frames.size(), c.pictures) << c.what;
        EXPECT_EQ(stores.all[5].frames.size(), 10) << c.what;
        EXPECT_EQ(!stores.all[6].wave.bins.isEmpty(), c.bars) << c.what;
    }
}

TEST(TimelineMediaLoader, PicturesThatFailAreSkippedAndTheRestKeptInOrder)
{
    HeldFrames frames;
    frames.failing = {0, 3, 4, 5, 6, 7, 8, 9, 12};
    HeldReaders readers;
    Stores stores;
    TimelineMediaLoader loader(frames, readers, stores.sink());
    CaptureProject project = packageProject("screen.mov", "camera.mov");
    loader.start(project, "/nonexistent");
    ASSERT_TRUE(waitUntilDone(loader.task(), patience));
    ASSERT_EQ(stores.lanes(4), QStringList({"screen", "camera"}));
    EXPECT_EQ(stores.all[4].frames.size(), 2);
    EXPECT_EQ(stores.all[5].frames.size(), 9);
    EXPECT_EQ(frames.requestCount(), 20);
}

TEST(TimelineMediaLoader, ALoadCancelledAmongItsPicturesStoresNothing)
{
    HeldFrames frames;
    HeldReaders readers;
    Stores stores;
    TimelineMediaLoader loader(frames, readers, stores.sink());
    frames.hold();
    loader.start(packageProject("screen.mov", "camera.mov"), "/nonexistent");
    EXPECT_EQ(stores.lanes(), resets);
    ASSERT_TRUE(frames.waitForRequests(1));
    const Task<> load = loader.task();
    loader.cancel();
    frames.release();
    ASSERT_TRUE(waitUntilDone(load, patience));
    EXPECT_THROW(load.result(), TaskCancelled);
    // Not even the pictures made so far: an empty strip would replace nothing better.
    EXPECT_EQ(stores.lanes(), resets);
    EXPECT_EQ(frames.requestCount(), 1);
}

TEST(TimelineMediaLoader, AWaveformCutShortByACancelIsNeverStored)
{
    HeldFrames frames;
    HeldReaders readers;
    Stores stores;
    TimelineMediaLoader loader(frames, readers, stores.sink());
    CaptureProject project = packageProject("screen.mov", "camera.mov");
    project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
    project.systemAudio = MediaFile{QStringLiteral("system.m4a"), 0};
    loader.start(project, "/nonexistent");
    ASSERT_TRUE(waitUntil([&] { return readers.isHeld(); }, patience));
    const Task<> load = loader.task();
    loader.cancel();
    readers.release();
    ASSERT_TRUE(waitUntilDone(load, patience));
    // The pictures came before the cancel; the fifth of a waveform that followed is not
    // stored as the whole file's, and the computer audio is never read.
    EXPECT_EQ(stores.lanes(4), QStringList({"screen", "camera"}));
    EXPECT_LT(readers.taken, 256);
}

TEST(TimelineMediaLoader, SwitchingProjectsMidLoadNeverShowsTheFirstProjectsMedia)
{
    QTemporaryDir dir;
    const QString first = dir.filePath("first.kelvoranrecording");
    const QString second = dir.filePath("second.kelvoranrecording");
    ASSERT_TRUE(Package::write(first, 2, true));
    ASSERT_TRUE(Package::write(second, 3, true));
    HeldFrames frames; // red pictures for the first package, blue for the second
    FfmpegMediaReaders readers;
    CaptureProject one = packageProject("screen.mov", "camera.mov");
    one.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
    one.systemAudio = MediaFile{QStringLiteral("system.m4a"), 0};
    CaptureProject two = one;
    two.id = QUuid::createUuid();

    Stores stores;
    TimelineMediaLoader loader(frames, readers, stores.sink());
    frames.hold();
    loader.start(one, first);
    ASSERT_TRUE(frames.waitForRequests(1));
    const Task<> firstLoad = loader.task();
    const qsizetype switched = stores.all.size();
    loader.start(two, second);
    frames.release();
    ASSERT_TRUE(waitUntilDone(loader.task(), patience));
    ASSERT_TRUE(waitUntilDone(firstLoad, patience));

    // After the switch: the lanes emptied, then only the second project's media.
    ASSERT_EQ(stores.lanes(switched), resets + resets);
    EXPECT_TRUE(stores.empty(switched, switched + 4));
    for (qsizetype i = switched; i < stores.all.size(); ++i) {
        for (const QImage& picture : stores.all[i].frames)
            EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::blue)) << i;
    }
    EXPECT_EQ(stores.all[switched + 4].frames.size(), 10);
    EXPECT_EQ(stores.all[switched + 5].frames.size(), 10);
    EXPECT_NEAR(stores.all[switched + 6].wave.duration, 3, 0.1);
    EXPECT_NEAR(stores.all[switched + 7].wave.duration, 3, 0.1);
}

} // namespace

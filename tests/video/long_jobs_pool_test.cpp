// The long jobs of an export stay off Qt's global thread pool. The main thread's painting
// hands pieces of itself to that pool and waits for them; on one CPU the pool has a single
// thread, so an export running there froze the window until it ended.
#include "export_fixtures.h"

#include "platform/ffmpeg/ffmpeg_gif_files.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_movie_files.h"
#include "support/run_task.h"
#include "video/gif_exporter.h"
#include "video/video_composer.h"
#include "video/video_export_session.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>

namespace {

using ExportFixtures::cutProject;
using ExportFixtures::package;

// What a job found when it first reached the platform: whether it ran on a thread of Qt's
// global pool, and whether a piece of work handed to that pool ran while the job waited,
// as the painter's pieces must.
struct Seen {
    bool reached = false;
    bool onGlobalPool = false;
    bool pieceRan = false;
};

void look(Seen& seen)
{
    if (seen.reached)
        return;
    seen.reached = true;
    QThreadPool& global = *QThreadPool::globalInstance();
    seen.onGlobalPool = global.contains(QThread::currentThread());
    QSemaphore ran;
    global.start([&ran] { ran.release(); });
    // Generous: a pool thread that is free takes the piece at once.
    seen.pieceRan = ran.tryAcquire(1, 20000);
}

struct LookingProbe final : MediaProbe {
    std::optional<MediaTrackInfo> firstTrack(const QString& path, MediaType type) override
    {
        look(seen);
        return real.firstTrack(path, type);
    }
    FfmpegMediaProbe real;
    Seen seen;
};

struct LookingMovies final : MovieFiles {
    std::unique_ptr<MovieFile> create(const QString& path, const MovieSettings& settings) override
    {
        look(seen);
        return real.create(path, settings);
    }
    FfmpegMovieFiles real;
    Seen seen;
};

struct LookingGifs final : GifFiles {
    std::unique_ptr<GifFile> create(const QString& path, const GifSettings& settings) override
    {
        look(seen);
        return real.create(path, settings);
    }
    FfmpegGifFiles real;
    Seen seen;
};

// Qt's global pool as it is on a machine with one CPU, for the length of a test.
struct OneThreadGlobalPool {
    OneThreadGlobalPool() : before(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
    }
    ~OneThreadGlobalPool() { QThreadPool::globalInstance()->setMaxThreadCount(before); }
    int before;
};

TEST(LongJobs, ComposingAndExportingLeaveQtsGlobalPoolToThePainter)
{
    ASSERT_TRUE(package().written);
    OneThreadGlobalPool onOneCpu;
    QTemporaryDir dir;
    FfmpegMediaReaders readers;
    CaptureProject project = cutProject();
    project.edits.end = 2; // one second kept: the jobs only need to start
    const VideoCompositionResult composed = ExportFixtures::compose(project);

    struct Case {
        const char* name;
        std::function<Task<void>()> start;
        const Seen& seen;
    };
    LookingProbe probe;
    LookingMovies movies;
    LookingGifs gifs;
    VideoExportSession session(readers, movies);
    GIFExporter exporter(readers, gifs);
    const QList<Case> cases{
        {"composer",
         [&]() -> Task<void> {
             co_await VideoComposer::compose(probe, project, package().path(), true, VideoExportOptions(), false);
         },
         probe.seen},
        {"mp4 session", [&] { return session.exportTo(composed, dir.filePath("out.mp4")); }, movies.seen},
        {"gif exporter", [&] { return exporter.exportTo(composed, dir.filePath("out.gif"), {}, {}); }, gifs.seen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Task<void> task = c.start();
        ASSERT_TRUE(waitUntilDone(task, 120000));
        EXPECT_NO_THROW(task.result());
        ASSERT_TRUE(c.seen.reached);
        EXPECT_FALSE(c.seen.onGlobalPool);
        EXPECT_TRUE(c.seen.pieceRan) << "a piece of painting would have waited for the whole job";
    }
}

} // namespace

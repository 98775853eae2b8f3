// The long jobs of an export stay off Qt's global thread pool. The main thread's painting
// hands pieces of itself to that pool and waits for them; on one CPU the pool has a single
// thread, so an export running there froze the window until it ended. Nor do they hold up
// Kelvoran's own short work: a screenshot's grab or a guide export posted while exports
// take every thread they may have runs at once.
#include "export_fixtures.h"

#include "capture/capture_service.h"
#include "platform/ffmpeg/ffmpeg_gif_files.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_movie_files.h"
#include "platform/input_held_work.h"
#include "platform/memory_defaults.h"
#include "support/event_wait.h"
#include "support/fake_screen_capture.h"
#include "support/run_task.h"
#include "video/gif_exporter.h"
#include "video/video_composer.h"
#include "video/video_export_session.h"

#include <QSemaphore>
#include <QThread>
#include <QScopeGuard>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>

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

// Holds the exports that reach their writer until the test opens it.
class Gate {
public:
    void pass()
    {
        std::unique_lock lock(mutex_);
        ++waiting_;
        opened_.wait(lock, [this] { return open_; });
    }
    void open()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    bool isOpen()
    {
        std::lock_guard lock(mutex_);
        return open_;
    }
    int waiting()
    {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
    int waiting_ = 0;
};

struct HeldMovies final : MovieFiles {
    explicit HeldMovies(Gate& gate) : gate(gate) {}
    std::unique_ptr<MovieFile> create(const QString& path, const MovieSettings& settings) override
    {
        gate.pass();
        return real.create(path, settings);
    }
    Gate& gate;
    FfmpegMovieFiles real;
};

struct HeldGifs final : GifFiles {
    explicit HeldGifs(Gate& gate) : gate(gate) {}
    std::unique_ptr<GifFile> create(const QString& path, const GifSettings& settings) override
    {
        gate.pass();
        return real.create(path, settings);
    }
    Gate& gate;
    FfmpegGifFiles real;
};

TEST(LongJobs, AScreenshotAndAGuideExportRunWhileExportsTakeEveryThreadTheyMay)
{
    ASSERT_TRUE(package().written);
    QTemporaryDir dir;
    FfmpegMediaReaders readers;
    CaptureProject project = cutProject();
    project.edits.end = 2; // one second kept: the exports end soon once let on

    // As many exports as the machine has CPUs, two at least, MP4 and GIF in turn: as many
    // as may run at once, each held as it starts writing.
    const int count = std::max(2, QThread::idealThreadCount());
    Gate gate;
    HeldMovies movies(gate);
    HeldGifs gifs(gate);
    std::vector<std::unique_ptr<VideoExportSession>> sessions;
    std::vector<std::unique_ptr<GIFExporter>> exporters;
    QList<Task<void>> exports;
    for (int i = 0; i < count; ++i) {
        const QString path = dir.filePath(QString("export %1.%2").arg(i).arg(i % 2 ? "gif" : "mp4"));
        if (i % 2) {
            exporters.push_back(std::make_unique<GIFExporter>(readers, gifs));
            exports.append(exporters.back()->exportTo(ExportFixtures::compose(project), path, {}, {}));
        } else {
            sessions.push_back(std::make_unique<VideoExportSession>(readers, movies));
            exports.append(sessions.back()->exportTo(ExportFixtures::compose(project), path));
        }
    }
    const auto allEnded = [&] {
        return std::all_of(exports.begin(), exports.end(), [](const Task<void>& t) { return t.isDone(); });
    };
    // Let on whatever happens below, so a failure still ends them.
    const auto endExports = qScopeGuard([&] {
        gate.open();
        EXPECT_TRUE(waitUntil(allEnded, 120000));
    });
    ASSERT_TRUE(waitUntil([&] { return gate.waiting() == count; }, 60000)) << gate.waiting() << " of " << count;

    // A whole-display screenshot, posted as the program posts it, with a window of ours
    // taken off the screen for the grab.
    constexpr std::uint32_t display = 7;
    FakeScreenCapture screen;
    screen.content.displays = {{display, "main", QRect(0, 0, 640, 480)}};
    screen.content.mainDisplayID = display;
    screen.screenList = {{display, QSizeF(640, 480), 1.0}};
    screen.displayImages[display] = QImage(640, 480, QImage::Format_RGB32);
    screen.displayImages[display].fill(Qt::darkCyan);
    screen.mapped = {20};
    CaptureVisibility::OwnProcess own;
    own.windows = {{20, false, 0, true, false, true, false}};
    FakeMediaAccess media;
    MemoryDefaults defaults;
    const CaptureService service(screen, screen, media, defaults, [&own] { return own; });
    const Task<QImage> shot = service.screenshot(service.makeSource(screen.content, std::nullopt, std::nullopt));
    // Generous: on a free thread the grab is a moment.
    EXPECT_TRUE(waitUntilDone(shot, 30000)) << "the screenshot waited for the exports";
    EXPECT_FALSE(gate.isOpen());
    EXPECT_EQ(screen.log.join(", ").toStdString(), "hide 20, grab display 7, show 20") << "the window is back";

    // A guide export holds the user's input until it is done: it must not wait for them
    // either. Should it, the exports are let on after a while, so the test ends.
    QTimer letOn;
    letOn.setSingleShot(true);
    letOn.callOnTimeout([&gate] { gate.open(); });
    letOn.start(30000);
    const bool ranWhileHeld = runHoldingInput([&gate] { return !gate.isOpen(); });
    EXPECT_TRUE(ranWhileHeld) << "the guide export waited for the exports";
    waitUntilDone(shot, 120000); // its grab uses the screen above
}

} // namespace

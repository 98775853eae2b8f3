// How long a trivial job posted as the program posts a screenshot's grab waits for a thread
// while MP4 exports run: with none, one and two exports of a 30 s 1280 x 720 recording through
// the program's own export class. Run it pinned to two CPUs (see bench/short_job_wait.sh);
// it prints each wait and the load beside it. The target: a wait of a few milliseconds with
// two exports as with none.
//   bench_short_job_wait_bench [JOBS_PER_COUNT]
#include "model/capture_project.h"
#include "platform/awaitables.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_movie_files.h"
#include "video/video_composer.h"
#include "video/video_export_session.h"

#include "support/event_wait.h"
#include "talk_recording.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

QString load()
{
    QFile file("/proc/loadavg");
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(' ', 0, 2) : QString("?");
}

// Posts a job that only notes the time it started; the milliseconds from posting to that.
Task<qint64> timedTrivialJob()
{
    QElapsedTimer clock;
    clock.start();
    const qint64 started = co_await onWorker([&clock] { return clock.elapsed(); });
    co_return started;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int jobs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QTemporaryDir package;
    const std::optional<CaptureProject> talk = talkRecording(package.path());
    if (!talk)
        return 1;
    const CaptureProject& project = *talk;

    std::printf("CPUs %d; worker threads as the program makes them\n", QThread::idealThreadCount());
    FfmpegMediaProbe probe;
    FfmpegMediaReaders readers;
    FfmpegMovieFiles movies;
    QTemporaryDir out;
    int failures = 0;
    for (int count : {0, 1, 2}) {
        std::vector<std::unique_ptr<VideoExportSession>> sessions;
        QList<Task<void>> exports;
        for (int i = 0; i < count; ++i) {
            sessions.push_back(std::make_unique<VideoExportSession>(readers, movies));
            const VideoCompositionResult composed =
                VideoComposer::composeNow(probe, project, package.path(), true, VideoExportOptions());
            exports.append(sessions.back()->exportTo(composed, out.filePath(QString("export %1.mp4").arg(i))));
        }
        // Every export writing before the first job is posted.
        waitUntil(
            [&] {
                return std::all_of(sessions.begin(), sessions.end(), [](const auto& s) { return s->progress() > 0; });
            },
            120000);
        QStringList waits;
        qint64 longest = 0;
        for (int j = 0; j < jobs; ++j) {
            const Task<qint64> job = timedTrivialJob();
            if (!waitUntil([&] { return job.isDone(); }, 600000)) {
                waits.append("never");
                ++failures;
                break;
            }
            const qint64 wait = job.result();
            longest = std::max(longest, wait);
            waits.append(QString::number(wait));
            const bool stillRunning =
                std::none_of(exports.begin(), exports.end(), [](const Task<void>& t) { return t.isDone(); });
            if (!stillRunning)
                waits.last() += " (an export had ended)";
        }
        std::printf("%d MP4 exports running: waits %s ms, longest %lld ms, load %s\n", count,
                    qPrintable(waits.join(", ")), static_cast<long long>(longest), qPrintable(load()));
        std::fflush(stdout);
        for (const Task<void>& task : exports)
            task.cancel();
        waitUntil(
            [&] { return std::all_of(exports.begin(), exports.end(), [](const Task<void>& t) { return t.isDone(); }); },
            120000);
    }
    return failures;
}

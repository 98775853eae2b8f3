// Salvaging a 10-minute 1080p recording that was cut off mid-fragment (screen and
// microphone tracks), beside `ffmpeg -c copy` of the same two files. The input is made
// once per run with the ffmpeg program: about a minute before the first figure.
#include "library/library.h"
#include "library/recording_recovery.h"
#include "model/capture_project.h"
#include "model/json_codec.h"
#include "platform/ffmpeg/ffmpeg_track_salvager.h"
#include "platform/memory_defaults.h"
#include "support/mp4_boxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

bool run(const QStringList& arguments)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-nostdin", "-y"} + arguments);
    if (!ffmpeg.waitForFinished(-1) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Cuts a file inside its last media box, as a writer killed mid-fragment leaves it.
void cutInsideLastFragment(const QString& path)
{
    const QList<Mp4Boxes::Box> mdats = Mp4Boxes::ofType(path, "mdat");
    if (!mdats.isEmpty())
        QFile(path).resize(mdats.last().offset + mdats.last().size / 2);
}

struct Input {
    QTemporaryDir dir;
    QString package;
    QString screen;
    QString microphone;
    bool ok = false;

    Input()
    {
        package = dir.filePath("Recordings/Interrupted.kelvoranrecording");
        QDir().mkpath(package);
        screen = package + "/screen.mov";
        microphone = package + "/microphone.m4a";
        const QStringList fragmented{"-movflags", "frag_keyframe+empty_moov+default_base_moof"};
        QElapsedTimer clock;
        clock.start();
        ok = run(QStringList{"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-t", "600", "-c:v", "libx264",
                             "-preset", "ultrafast", "-b:v", "1M", "-g", "60", "-pix_fmt", "yuv420p"}
                 + fragmented + QStringList{"-f", "mov", screen})
             && run({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=600", "-c:a", "aac", "-b:a",
                     "128k", "-movflags", "empty_moov+default_base_moof", "-frag_duration", "1000000", "-f", "ipod",
                     microphone});
        cutInsideLastFragment(screen);
        cutInsideLastFragment(microphone);
        std::fprintf(stderr, "input made in %.1f s: screen %.1f MB, microphone %.1f MB\n", clock.elapsed() / 1000.0,
                     QFileInfo(screen).size() / 1e6, QFileInfo(microphone).size() / 1e6);
    }
};

Input& input()
{
    static Input made;
    return made;
}

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "recording_salvage_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

void removeOutputs(const QString& package)
{
    for (const QString& name : QDir(package).entryList({"recovered-*", "copy-*", "project.json"}, QDir::Files))
        QFile::remove(QDir(package).filePath(name));
}

// The whole salvage as the sheet runs it: both tracks copied, the project saved.
void salvage(benchmark::State& state)
{
    application();
    Input& in = input();
    if (!in.ok) {
        state.SkipWithError("no input");
        return;
    }
    CaptureProject project(QStringLiteral("Interrupted"), QStringLiteral("video"), 1920, 1080);
    project.screen = MediaFile{QStringLiteral("screen.mov"), 0};
    project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
    QFile checkpoint(in.package + "/recording-in-progress.json");
    checkpoint.open(QIODevice::WriteOnly);
    checkpoint.write(Json::encode(project, Json::Compact));
    checkpoint.close();

    MemoryDefaults defaults;
    Library library(in.dir.path(), defaults);
    FfmpegTrackSalvager salvager;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        removeOutputs(in.package);
        library.reload();
        if (library.interrupted().size() != 1) {
            state.SkipWithError("not listed as interrupted");
            return;
        }
        const CaptureProject listed = library.interrupted().first();
        state.ResumeTiming();
        const Task<CaptureProject> task = RecordingRecovery::recover(listed, library, salvager);
        while (!task.isDone())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        seconds = task.result().duration;
    }
    state.counters["recovered_s"] = seconds;
    removeOutputs(in.package);
}

// The peer: the ffmpeg program copying the same two files.
void ffmpegCopy(benchmark::State& state)
{
    Input& in = input();
    if (!in.ok) {
        state.SkipWithError("no input");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        removeOutputs(in.package);
        state.ResumeTiming();
        if (!run({"-i", in.screen, "-c", "copy", in.package + "/copy-screen.mov"})
            || !run({"-i", in.microphone, "-c", "copy", in.package + "/copy-microphone.m4a"})) {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    }
    removeOutputs(in.package);
}

} // namespace

BENCHMARK(salvage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(ffmpegCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Composing a 2-hour recording with 500 removed ranges, 200 layout cues, 300 captions and
// 2,000 clicks: with the probes cached (as the editor's preview recomposes after every
// edit), and uncached beside `ffprobe` of the same four track files, in one run. The track
// files are made once per run with the ffmpeg program, fragmented as the recorder writes
// them: a few minutes before the first figure.
#include "model/capture_project.h"
#include "platform/caching_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "video/video_composer.h"

#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

constexpr double hours2 = 7200;

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

struct Input {
    QTemporaryDir dir;
    CaptureProject project{"Bench", "video", 1920, 1080};
    bool ok = false;

    Input()
    {
        const QStringList quiet{"-v", "error", "-nostdin", "-y"};
        const QStringList fragmented{"-movflags", "frag_keyframe+empty_moov+default_base_moof"};
        const QString length = QString::number(hours2);
        auto movie = [&](const QString& name, const QString& size) {
            return run("ffmpeg", quiet + QStringList{"-f", "lavfi", "-i", "color=c=gray:size=" + size + ":rate=30", "-t",
                                                     length, "-c:v", "libx264", "-preset", "ultrafast", "-g", "60"}
                                     + fragmented + QStringList{dir.filePath(name)});
        };
        auto sound = [&](const QString& name) {
            return run("ffmpeg", quiet + QStringList{"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=8000", "-t",
                                                     length, "-c:a", "aac", "-b:a", "16k"}
                                     + fragmented + QStringList{"-f", "ipod", dir.filePath(name)});
        };
        ok = movie("screen.mov", "64x36") && movie("camera.mov", "32x24") && sound("microphone.m4a")
             && sound("system.m4a");

        project.duration = hours2;
        project.screen = MediaFile{"screen.mov", 0};
        project.camera = MediaFile{"camera.mov", 0};
        project.microphone = MediaFile{"microphone.m4a", 0};
        project.systemAudio = MediaFile{"system.m4a", 0};
        VideoEdits& edits = project.edits;
        edits.end = hours2;
        QList<RemovedRange> removed;
        for (int i = 0; i < 500; ++i)
            removed.append(RemovedRange(i * 14.4 + 5, i * 14.4 + 7));
        edits.removedRanges = removed;
        const CameraLayout layouts[] = {CameraLayout::screen, CameraLayout::pip, CameraLayout::split,
                                        CameraLayout::camera, CameraLayout::screenPip};
        edits.cues.clear();
        for (int i = 0; i < 200; ++i)
            edits.cues.append(LayoutCue(i * 36.0, layouts[i % 5], i % 4));
        QList<VideoCaption> captions;
        for (int i = 0; i < 300; ++i)
            captions.append(VideoCaption(i * 24.0, i * 24.0 + 3, QStringLiteral("Caption number %1").arg(i)));
        edits.captions = captions;
        edits.captionsEnabled = true;
        QList<RecordedClick> clicks;
        for (int i = 0; i < 2000; ++i)
            clicks.append(RecordedClick{i * 3.6 + 0.3, 0.5, 0.5, 0});
        project.clicks = clicks;
        ClickEffects effects;
        effects.enabled = true;
        edits.clickEffects = effects;
    }
};

Input& input()
{
    static Input made;
    return made;
}

void BM_ComposeCached(benchmark::State& state)
{
    if (!input().ok)
        return state.SkipWithError("no input");
    FfmpegMediaProbe ffmpeg;
    CachingMediaProbe probe(ffmpeg);
    VideoComposer::composeNow(probe, input().project, input().dir.path(), false, std::nullopt);
    size_t instructions = 0;
    for (auto _ : state) {
        const auto result = VideoComposer::composeNow(probe, input().project, input().dir.path(), false, std::nullopt);
        instructions = size_t(result.video->instructions.size());
    }
    state.counters["instructions"] = double(instructions);
}
BENCHMARK(BM_ComposeCached)->Unit(benchmark::kMillisecond);

void BM_ComposeCachedForExport(benchmark::State& state)
{
    if (!input().ok)
        return state.SkipWithError("no input");
    FfmpegMediaProbe ffmpeg;
    CachingMediaProbe probe(ffmpeg);
    VideoComposer::composeNow(probe, input().project, input().dir.path(), true, VideoExportOptions());
    for (auto _ : state)
        benchmark::DoNotOptimize(
            VideoComposer::composeNow(probe, input().project, input().dir.path(), true, VideoExportOptions()));
}
BENCHMARK(BM_ComposeCachedForExport)->Unit(benchmark::kMillisecond);

void BM_ComposeUncached(benchmark::State& state)
{
    if (!input().ok)
        return state.SkipWithError("no input");
    FfmpegMediaProbe probe;
    for (auto _ : state)
        benchmark::DoNotOptimize(VideoComposer::composeNow(probe, input().project, input().dir.path(), false, std::nullopt));
}
BENCHMARK(BM_ComposeUncached)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_FfprobeFourFiles(benchmark::State& state)
{
    if (!input().ok)
        return state.SkipWithError("no input");
    for (auto _ : state)
        for (const char* name : {"screen.mov", "camera.mov", "microphone.m4a", "system.m4a"})
            if (!run("ffprobe", {"-v", "error", "-show_streams", input().dir.filePath(name)}))
                return state.SkipWithError("ffprobe failed");
}
BENCHMARK(BM_FfprobeFourFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

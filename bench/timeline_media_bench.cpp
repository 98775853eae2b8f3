// The timeline's media lanes on a two-hour 1080p recording, in one run:
//  - the ten thumbnails of its screen track, beside ten runs of
//    `ffmpeg -ss T -i FILE -frames:v 1 -vf scale=160:100:force_original_aspect_ratio=decrease`
//    at the same times (target: at most 1.0× their total);
//  - painting every lane of that recording, thumbnails, waveforms and 1,000 markers loaded,
//    at zoom 1 and at zoom 6 (target: within a 60 Hz frame, 16 ms).
// The recording is one minute of a moving test picture at 30 frames a second with a key
// frame every two seconds, as the recorder writes, copied end to end for two hours.
#include "platform/ffmpeg/ffmpeg_video_frames.h"
#include "platform/task.h"
#include "timeline/timeline_lanes.h"
#include "timeline/timeline_media_loader.h"
#include "timeline/video_timeline_view.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

namespace {

constexpr double recordingSeconds = 2 * 60 * 60;

bool ffmpeg(const QStringList& arguments)
{
    QProcess process;
    process.start("ffmpeg", QStringList{"-v", "error", "-nostdin", "-y"} + arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

struct Recording {
    QTemporaryDir dir;
    QString movie = dir.filePath("screen.mov");
    bool ok = false;

    Recording()
    {
        const QString minute = dir.filePath("minute.mov");
        ok = ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30", "-t", "60", "-c:v", "libx264", "-preset",
                     "ultrafast", "-g", "60", "-bf", "0", "-pix_fmt", "yuv420p", minute}) &&
             ffmpeg({"-stream_loop", "-1", "-i", minute, "-t", QString::number(recordingSeconds), "-c", "copy", movie});
        QFile::remove(minute);
        if (!ok)
            std::fprintf(stderr, "The recording could not be written.\n");
    }
};

Recording& recording()
{
    static Recording made;
    return made;
}

QList<QImage> tenThumbnails(VideoFrames& frames)
{
    const Task<QList<QImage>> load = TimelineMediaLoader::thumbnails(
        frames, recording().dir.path(), MediaFile{QStringLiteral("screen.mov"), 0}, recordingSeconds);
    while (!load.isDone())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return load.result();
}

// Both side by side in one measurement, so the machine's load falls on both alike.
void BM_ThumbnailsAgainstFfmpeg(benchmark::State& state)
{
    if (!recording().ok)
        return state.SkipWithError("no recording");
    FfmpegVideoFrames frames;
    const QList<double> times = TimelineLanes::thumbnailTimes(recordingSeconds, 0);
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        benchmark::DoNotOptimize(tenThumbnails(frames));
        ours += double(clock.nsecsElapsed());
        clock.restart();
        for (const double t : times)
            ffmpeg({"-ss", QString::number(t), "-i", recording().movie, "-frames:v", "1", "-vf",
                    "scale=160:100:force_original_aspect_ratio=decrease", "-f", "null", "-"});
        theirs += double(clock.nsecsElapsed());
    }
    state.counters["ours_ms"] = ours / 1e6 / double(state.iterations());
    state.counters["ffmpeg_ms"] = theirs / 1e6 / double(state.iterations());
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_ThumbnailsAgainstFfmpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Two hours with every lane and 1,000 markers.
CaptureProject longRecording()
{
    CaptureProject project(QStringLiteral("Workshop"), QStringLiteral("video"), 1920, 1080);
    project.duration = recordingSeconds;
    project.screen = MediaFile{QStringLiteral("screen.mov"), 0};
    project.camera = MediaFile{QStringLiteral("camera.mov"), 0};
    project.microphone = MediaFile{QStringLiteral("microphone.m4a"), 0};
    project.systemAudio = MediaFile{QStringLiteral("system.m4a"), 3};
    VideoEdits& e = project.edits;
    e.end = project.duration;
    QList<VideoCaption> captions;
    QList<ZoomMarker> zooms;
    QList<WalkthroughCue> cues;
    QList<LayoutCue> layouts;
    for (int i = 0; i < 1000; ++i) {
        const double s = (project.duration - 30) * std::fmod(i * 0.6180339887, 1.0);
        if (i % 4 == 0)
            zooms.append(ZoomMarker(s, s + 5));
        else if (i % 4 == 1)
            captions.append(VideoCaption(s, s + 3, QStringLiteral("Caption %1 of the workshop recording").arg(i)));
        else if (i % 4 == 2)
            cues.append(WalkthroughCue(s, s + 2, QStringLiteral("Note %1").arg(i), i % 8 == 2));
        else
            layouts.append(LayoutCue(s, CameraLayout::allCases().at(i % 5)));
    }
    e.cues = layouts;
    e.captions = captions;
    e.zoomMarkers = zooms;
    e.walkthrough = cues;
    return project;
}

QList<QImage> pictures(QSize size)
{
    QList<QImage> made;
    for (int i = 0; i < TimelineLanes::thumbnailCount; ++i) {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 36, 120, 220));
        made.append(picture);
    }
    return made;
}

AudioWaveformData levels(double duration)
{
    AudioWaveformData wave{{}, duration};
    for (int i = 0; i < 256; ++i)
        wave.bins.append(float(std::abs(std::sin(i * 0.3))));
    return wave;
}

struct Pane {
    CaptureProject project = longRecording();
    VideoTimeline::Selection selection = TimelineSection{3600, 3700};
    VideoTimeline view{{[this] { return project; }, [this](const CaptureProject& p) { project = p; }},
                       3650,
                       QStringLiteral("/nonexistent"),
                       {[this] { return selection; }, [this](const VideoTimeline::Selection& s) { selection = s; }},
                       [](double) {},
                       [] {},
                       [](const QString&) {}};

    explicit Pane(int zoomPosition)
    {
        view.resize(1920, 560);
        view.show();
        view.setScreenFrames(pictures(QSize(160, 90)));
        view.setCameraFrames(pictures(QSize(160, 120)));
        view.setMicrophoneWave(levels(project.duration));
        view.setSystemWave(levels(project.duration - 3));
        auto* zoom = view.findChild<QSlider*>(QStringLiteral("zoom"));
        zoom->setValue(zoomPosition);
        QCoreApplication::processEvents();
        area()->horizontalScrollBar()->setValue(area()->horizontalScrollBar()->maximum() / 2);
        QCoreApplication::processEvents();
    }
    QScrollArea* area() { return view.findChild<QScrollArea*>(QStringLiteral("timelineArea")); }
};

// Zoom position in hundredths: 100 is zoom 1, 600 zoom 6.
void BM_RepaintEveryLane(benchmark::State& state)
{
    Pane pane(int(state.range(0)));
    QWidget* viewport = pane.area()->viewport();
    for (auto _ : state)
        viewport->repaint();
    state.counters["content_width"] = pane.view.contentWidth();
}
BENCHMARK(BM_RepaintEveryLane)->Arg(100)->Arg(600)->Unit(benchmark::kMillisecond);

} // namespace

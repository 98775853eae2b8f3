// Drawing one edited 1080p frame, and decoding plus drawing against FFmpeg's own decode,
// scale and overlay of the same two files on one core.
#include "model/camera_layout.h"
#include "model/capture_geometry.h"
#include "video/frame_compositor.h"

#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/video_track_reader.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

#include <sys/resource.h>

namespace {

const QSize canvas(1920, 1080);
const QSize screenSize(1920, 1080);
const QSize cameraSize(1280, 720);
constexpr int frameCount = 120;
constexpr qint32 screenTrack = 1, cameraTrack = 2;

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The pip layout: the screen on the whole canvas, the camera filling the corner rectangle.
std::shared_ptr<ClickVideoInstruction> editedInstruction()
{
    const CaptureGeometry::LayoutFrames frames = CaptureGeometry::layoutFrames(CameraLayout::pip, 3, QSizeF(canvas), 0.3);
    const QRectF r = *frames.camera;
    const double k = std::max(r.width() / cameraSize.width(), r.height() / cameraSize.height());
    const QTransform fill(k, 0, 0, k, r.center().x() - cameraSize.width() * k / 2,
                          r.center().y() - cameraSize.height() * k / 2);
    QRectF crop = fill.inverted().mapRect(r);
    crop = QRectF(QPointF(2 * std::floor(crop.left() / 2), 2 * std::floor(crop.top() / 2)),
                  QPointF(2 * std::ceil(crop.right() / 2), 2 * std::ceil(crop.bottom() / 2)));
    CompositionInstruction base;
    base.timeRange = {0, 600 * compositionTimeScale};
    base.layers = {{cameraTrack, fill, crop}, {screenTrack, QTransform(), std::nullopt}};
    ClickEffects effects;
    effects.enabled = true;
    WalkthroughCue note(0, 600, "Press Save to keep your work", false);
    note.x = 0.3;
    note.y = 0.3;
    return std::make_shared<ClickVideoInstruction>(
        base, screenTrack, QList<RecordedClick>{{0.5, 0.3, 0.4, 1}, {0.7, 0.6, 0.5, 1}}, effects, 0,
        QList<VideoCaption>{VideoCaption(0, 600, "Captions sit near the bottom of the frame")}, CaptionStyle(),
        QList<ZoomMarker>{}, QList<WalkthroughCue>{note});
}

struct Media {
    QTemporaryDir dir;
    QString screen, camera;
    double peerCpuPerFrame = 0;
    QString peerCommand;
};

Media& media()
{
    static Media m = [] {
        Media made;
        made.screen = made.dir.filePath("screen.mp4");
        made.camera = made.dir.filePath("camera.mp4");
        const auto encode = [](const QString& source, const QString& path) {
            QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-frames:v",
                                         QString::number(frameCount), "-c:v", "libx264", "-preset", "veryfast",
                                         "-pix_fmt", "yuv420p", path});
        };
        encode("testsrc2=size=1920x1080:rate=30", made.screen);
        encode("testsrc=size=1280x720:rate=30", made.camera);

        const LayerTransform cam = FramePlacement::layer(editedInstruction()->layers[0], QSizeF(cameraSize), {});
        const QRect target = FramePlacement::targetRect(cam);
        const QStringList args = {"-hide_banner", "-v", "error", "-threads", "1", "-i", made.screen, "-threads", "1",
                                  "-i", made.camera, "-filter_complex_threads", "1", "-filter_complex",
                                  QString("[1:v]crop=%1:%2:%3:%4,scale=%5:%6[c];[0:v][c]overlay=%7:%8")
                                      .arg(cam.crop.width()).arg(cam.crop.height()).arg(cam.crop.x()).arg(cam.crop.y())
                                      .arg(target.width()).arg(target.height()).arg(target.x()).arg(target.y()),
                                  "-f", "null", "-"};
        made.peerCommand = "ffmpeg " + args.join(' ');
        const double before = cpuSeconds(RUSAGE_CHILDREN);
        QProcess::execute("ffmpeg", args);
        made.peerCpuPerFrame = (cpuSeconds(RUSAGE_CHILDREN) - before) / frameCount;
        return made;
    }();
    return m;
}

// Steady state of an export: the caption and note cards are kept, the layers arrive scaled.
void BM_ComposeEditedFrame(benchmark::State& state)
{
    const auto instruction = editedInstruction();
    QImage screen(screenSize, QImage::Format_RGB32);
    screen.fill(QColor(40, 90, 160));
    const LayerTransform cam = FramePlacement::layer(instruction->layers[0], QSizeF(cameraSize), {});
    QImage camera(FramePlacement::targetRect(cam).size(), QImage::Format_RGB32);
    camera.fill(QColor(200, 140, 80));
    FrameRequest request;
    request.instruction = instruction;
    request.renderSize = canvas;
    request.sourceFrames = {{screenTrack, {screen, screenSize, true}}, {cameraTrack, {camera, cameraSize, true}}};
    FrameCompositor compositor;
    double t = 0.8;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        request.compositionTime = t;
        benchmark::DoNotOptimize(compositor.render(request));
    }
    state.counters["cpu_ms_per_frame"] = (cpuSeconds(RUSAGE_SELF) - cpuBefore) * 1000 / double(state.iterations());
}
BENCHMARK(BM_ComposeEditedFrame)->Unit(benchmark::kMillisecond);

// Decoding both files with the video readers, the camera scaled into its corner, and drawing
// every frame, against
// FFmpeg decoding the same files with scale and overlay, both on one thread.
void BM_DecodeAndCompose(benchmark::State& state)
{
    Media& m = media();
    const auto instruction = editedInstruction();
    FfmpegMediaReaders readers(1);
    const std::unique_ptr<VideoTrackReader> screen = readers.openVideo(m.screen);
    const std::unique_ptr<VideoTrackReader> camera = readers.openVideo(m.camera);
    const LayerTransform cam = FramePlacement::layer(instruction->layers[0], QSizeF(cameraSize), {});
    const QRect cameraCrop = cam.crop.toRect();
    const QSize cameraTarget = FramePlacement::targetRect(cam).size();
    FrameCompositor compositor;
    FrameRequest request;
    request.instruction = instruction;
    request.renderSize = canvas;
    int frames = 0;
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    for (auto _ : state) {
        screen->seek(0);
        camera->seek(0);
        for (int i = 0; i < frameCount; ++i) {
            if (i > 0 && (!screen->next() || !camera->next()))
                break;
            request.compositionTime = i / 30.0;
            request.sourceFrames = {
                {screenTrack, {screen->image(QRect(QPoint(0, 0), screenSize), screenSize), screenSize, true}},
                {cameraTrack, {camera->image(cameraCrop, cameraTarget), cameraSize, true}}};
            benchmark::DoNotOptimize(compositor.render(request));
            ++frames;
        }
    }
    const double ours = (cpuSeconds(RUSAGE_SELF) - cpuBefore) / std::max(frames, 1);
    state.counters["cpu_ms_per_frame"] = ours * 1000;
    state.counters["peer_cpu_ms_per_frame"] = m.peerCpuPerFrame * 1000;
    state.counters["ratio_to_peer"] = ours / m.peerCpuPerFrame;
    state.SetLabel(m.peerCommand.toStdString());
}
BENCHMARK(BM_DecodeAndCompose)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

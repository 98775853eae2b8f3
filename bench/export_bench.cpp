// Exporting an edited 60 s recording (1080p30 screen, 720p camera in a corner, microphone,
// clicks, captions, two cuts) to MP4, and 20 s of it to GIF, each beside the ffmpeg command
// that does the same, in one run. bench/export_speed.sh writes the recording once, then runs
// each export in a process of its own on two cores, so each peak of memory is its own:
//   bench_export_bench write DIR; taskset -c 0,1 bench_export_bench mp4|gif DIR
#include "model/capture_project.h"
#include "model/kelv_error.h"
#include "platform/ffmpeg/ffmpeg_gif_files.h"
#include "platform/ffmpeg/ffmpeg_media_probe.h"
#include "platform/ffmpeg/ffmpeg_media_readers.h"
#include "platform/ffmpeg/ffmpeg_movie_files.h"
#include "platform/ffmpeg/ffmpeg_track_files.h"
#include "support/test_clips.h"
#include "scrolling_screen_recording.h"
#include "video/frame_grabber.h"
#include "video/frame_placement.h"
#include "video/gif_exporter.h"
#include "video/video_composer.h"
#include "video/video_export_session.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>

#include <sys/resource.h>

namespace {

constexpr int seconds = 60;
constexpr int rate = 30;

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double peakMegabytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss / 1024.0;
}

// The recorder's screen track: a page of text scrolling a pixel a frame.
bool run(const QString& program, const QStringList& args)
{
    return QProcess::execute(program, args) == 0;
}

struct Folder {
    QString folder;
    QString path() const { return folder; }
    QString filePath(const QString& name) const { return folder + u'/' + name; }
};

struct Package {
    Folder dir;
    bool ok = false;
    explicit Package(QString folder) : dir{std::move(folder)} {}
    void write()
    {
        std::printf("writing the recording…\n");
        std::fflush(stdout);
        FfmpegTrackFiles files;
        ok = writeScrollingScreen(dir.filePath("screen.mov"), seconds, rate)
             && run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                               QStringLiteral("testsrc=size=1280x720:rate=30:duration=%1").arg(seconds), "-c:v",
                               "libx264", "-preset", "veryfast", "-pix_fmt", "yuv420p", dir.filePath("camera.mov")})
             && TestClips::writeAudio(dir.filePath("microphone.m4a"), {double(seconds), 48000, 1, {{0, 60, 0.3}}}, files);
    }
};

// Kept: [0, 10) + [15, 30) + [38, 60) = 47 s, or [5, 25) = 20 s for the GIF.
CaptureProject project(bool gif)
{
    CaptureProject p("Bench", "video", 1920, 1080);
    p.duration = seconds;
    p.edits.end = gif ? 25 : seconds;
    p.edits.start = gif ? 5 : 0;
    if (!gif)
        p.edits.removedRanges = QList<RemovedRange>{RemovedRange(10, 15), RemovedRange(30, 38)};
    p.screen = MediaFile{"screen.mov", 0};
    p.camera = MediaFile{"camera.mov", 0};
    p.microphone = MediaFile{"microphone.m4a", 0};
    p.edits.cues = {LayoutCue(0, CameraLayout::pip)};
    ClickEffects effects;
    effects.enabled = true;
    p.edits.clickEffects = effects;
    QList<RecordedClick> clicks;
    for (int i = 0; i < 30; ++i)
        clicks.append(RecordedClick{i * 2.0 + 0.5, 0.2 + 0.02 * i, 0.3 + 0.01 * i, 1});
    p.clicks = clicks;
    p.edits.captionsEnabled = true;
    QList<VideoCaption> captions;
    for (int i = 0; i < 20; ++i)
        captions.append(VideoCaption(i * 3.0, i * 3.0 + 2.5, QStringLiteral("Caption number %1 under the picture").arg(i)));
    p.edits.captions = captions;
    return p;
}

// The crop and the target of the camera layer, as ffmpeg's crop, scale and overlay take them.
QString cameraFilter(const VideoCompositionResult& result)
{
    for (const VideoCompositionInstruction& instruction : result.video->instructions) {
        for (const VideoLayerInstruction& layer : instruction.base.layers) {
            if (layer.trackID == 2) {
                const LayerTransform placed = FramePlacement::layer(layer, QSizeF(1280, 720), {});
                const QRect target = FramePlacement::targetRect(placed);
                return QStringLiteral("[1:v]crop=%1:%2:%3:%4,scale=%5:%6[c];[0:v][c]overlay=%7:%8")
                    .arg(placed.crop.width()).arg(placed.crop.height()).arg(placed.crop.x()).arg(placed.crop.y())
                    .arg(target.width()).arg(target.height()).arg(target.x()).arg(target.y());
            }
        }
    }
    return {};
}

// Frames of a GIF decoded with libavformat, as RGB32.
QList<QImage> decodeGif(const QString& path)
{
    QList<QImage> frames;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return frames;
    avformat_find_stream_info(format, nullptr);
    const AVCodecParameters* par = format->streams[0]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, par);
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const auto take = [&] {
        while (avcodec_receive_frame(context, frame) >= 0) {
            QImage image(frame->width, frame->height, QImage::Format_RGB32);
            SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                             frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
            uint8_t* out[1] = {image.bits()};
            const int strides[1] = {int(image.bytesPerLine())};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, out, strides);
            sws_freeContext(sws);
            frames.append(image);
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        avcodec_send_packet(context, packet);
        av_packet_unref(packet);
        take();
    }
    avcodec_send_packet(context, nullptr);
    take();
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return frames;
}

double psnr(const QList<QImage>& frames, const QList<QImage>& reference)
{
    double squared = 0;
    qint64 count = 0;
    for (qsizetype i = 0; i < std::min(frames.size(), reference.size()); ++i) {
        const QImage a = frames[i].convertToFormat(QImage::Format_RGB32);
        const QImage b = reference[i].convertToFormat(QImage::Format_RGB32);
        if (a.size() != b.size())
            return 0;
        for (int y = 0; y < a.height(); ++y) {
            const QRgb* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
            const QRgb* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
            for (int x = 0; x < a.width(); ++x) {
                const int dr = qRed(p[x]) - qRed(q[x]), dg = qGreen(p[x]) - qGreen(q[x]), db = qBlue(p[x]) - qBlue(q[x]);
                squared += dr * dr + dg * dg + db * db;
                count += 3;
            }
        }
    }
    return count ? 10 * std::log10(255.0 * 255.0 / (squared / double(count))) : 0;
}

void mp4(Package& package)
{
    FfmpegMediaProbe probe;
    const VideoCompositionResult result =
        VideoComposer::composeNow(probe, project(false), package.dir.path(), true, VideoExportOptions());
    const double kept = double(result.asset->duration()) / compositionTimeScale;
    FfmpegMediaReaders readers;
    FfmpegMovieFiles movies;
    VideoExportSession session(readers, movies);
    QElapsedTimer clock;
    double cpu = cpuSeconds(RUSAGE_SELF);
    clock.start();
    session.exportNow(result, package.dir.filePath("ours.mp4"));
    const double ours = clock.elapsed() / 1000.0;
    const double oursCpu = cpuSeconds(RUSAGE_SELF) - cpu;

    const QString select = "between(t,0,10)+between(t,15,30)+between(t,38,60)";
    const QStringList args = {
        "-v", "error", "-y", "-i", package.dir.filePath("screen.mov"), "-i", package.dir.filePath("camera.mov"), "-i",
        package.dir.filePath("microphone.m4a"), "-filter_complex",
        cameraFilter(result) + ",select='" + select + "',setpts=N/30/TB[v];[2:a]aselect='" + select
            + "',asetpts=N/SR/TB,aformat=channel_layouts=stereo[a]",
        "-map", "[v]", "-map", "[a]", "-c:v", "libx264", "-crf", "20", "-preset", "faster", "-g", "60", "-pix_fmt",
        "yuv420p", "-c:a", "aac", "-b:a", "192k", "-movflags", "+faststart", package.dir.filePath("peer.mp4")};
    cpu = cpuSeconds(RUSAGE_CHILDREN);
    clock.restart();
    run("ffmpeg", args);
    const double peer = clock.elapsed() / 1000.0;
    const double peerCpu = cpuSeconds(RUSAGE_CHILDREN) - cpu;
    std::printf("MP4 of %.1f s kept from 60 s 1080p30 + 720p camera, clicks, captions, two cuts\n", kept);
    std::printf("  kelvoran  %.2f s wall  %.2fx realtime  %.2f s cpu  %.1f MB\n", ours, kept / ours, oursCpu,
                QFileInfo(package.dir.filePath("ours.mp4")).size() / 1e6);
    std::printf("  ffmpeg    %.2f s wall  %.2fx realtime  %.2f s cpu  %.1f MB\n", peer, kept / peer, peerCpu,
                QFileInfo(package.dir.filePath("peer.mp4")).size() / 1e6);
    std::printf("  ratio     %.2f of the peer's wall time, %.2f of its cpu time\n", ours / peer, oursCpu / peerCpu);
    std::printf("  peer: ffmpeg %s\n", args.join(' ').toUtf8().constData());
}

void gif(Package& package)
{
    FfmpegMediaProbe probe;
    const VideoCompositionResult result =
        VideoComposer::composeNow(probe, project(true), package.dir.path(), true, VideoExportOptions());
    FfmpegMediaReaders readers;
    FfmpegGifFiles gifs;
    GIFExporter exporter(readers, gifs);
    const double before = peakMegabytes(RUSAGE_SELF);
    QElapsedTimer clock;
    double cpu = cpuSeconds(RUSAGE_SELF);
    clock.start();
    exporter.exportNow(result, package.dir.filePath("ours.gif"), {});
    const double ours = clock.elapsed() / 1000.0;
    const double oursCpu = cpuSeconds(RUSAGE_SELF) - cpu;
    const double oursPeak = peakMegabytes(RUSAGE_SELF);

    // The peer starts from the same composed pictures: the 20 s exported as a movie.
    FfmpegMovieFiles movies;
    VideoExportSession(readers, movies).exportNow(result, package.dir.filePath("composed.mp4"));
    const QStringList args = {"-v", "error", "-y", "-i", package.dir.filePath("composed.mp4"), "-vf",
                              "fps=10,scale=960:-2,split[a][b];[a]palettegen[p];[b][p]paletteuse",
                              package.dir.filePath("peer.gif")};
    cpu = cpuSeconds(RUSAGE_CHILDREN);
    clock.restart();
    run("ffmpeg", args);
    const double peer = clock.elapsed() / 1000.0;
    const double peerCpu = cpuSeconds(RUSAGE_CHILDREN) - cpu;
    const double peerPeak = peakMegabytes(RUSAGE_CHILDREN);

    // The reference: the composed frames at the GIF's times, fitted into 960 pixels.
    FrameGrabber grabber(readers, result, GIFExporter::largestSize);
    QList<QImage> reference;
    for (qint64 i = 0; i < GIFExporter::frameCount(result.asset->duration()); ++i)
        reference.append(grabber.image(i * GIFExporter::frameDuration));
    const QList<QImage> oursFrames = decodeGif(package.dir.filePath("ours.gif"));
    const QList<QImage> peerFrames = decodeGif(package.dir.filePath("peer.gif"));
    std::printf("GIF of 20 s at 960 px (%lld frames; peer %lld)\n", qint64(oursFrames.size()), qint64(peerFrames.size()));
    std::printf("  kelvoran  %.2f s wall  %.2f s cpu  %.0f KB  PSNR %.2f dB  peak %.0f MB (%.0f MB before)\n", ours,
                oursCpu, QFileInfo(package.dir.filePath("ours.gif")).size() / 1e3, psnr(oursFrames, reference), oursPeak, before);
    std::printf("  ffmpeg    %.2f s wall  %.2f s cpu  %.0f KB  PSNR %.2f dB  peak %.0f MB\n", peer, peerCpu,
                QFileInfo(package.dir.filePath("peer.gif")).size() / 1e3, psnr(peerFrames, reference), peerPeak);
    std::printf("  ratio     %.2f of the peer's time, %.2f of its size\n", ours / peer,
                double(QFileInfo(package.dir.filePath("ours.gif")).size())
                    / double(QFileInfo(package.dir.filePath("peer.gif")).size()));
    std::printf("  peer: ffmpeg %s\n", args.join(' ').toUtf8().constData());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s write|mp4|gif FOLDER\n", argv[0]);
        return 2;
    }
    const QString mode = QString::fromUtf8(argv[1]);
    Package package(QString::fromLocal8Bit(argv[2]));
    if (mode == "write") {
        package.write();
        if (!package.ok)
            std::fprintf(stderr, "the recording could not be written\n");
        return package.ok ? 0 : 1;
    }
    try {
        if (mode == "mp4")
            mp4(package);
        if (mode == "gif")
            gif(package);
    } catch (const KelvError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

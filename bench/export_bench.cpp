// Exporting an edited 60 s recording (1080p30 screen, 720p camera in a corner, microphone,
// clicks, captions, two cuts) to MP4, and 20 s of it to GIF, each beside the ffmpeg command
// that does the same, in one run; and the picture quality of plain MP4 exports of a screen
// and of a camera recording, beside ffmpeg encoding the recorded file with the same settings.
// bench/export_speed.sh writes the recordings once, then runs each export in a process of
// its own on two cores, so each peak of memory is its own:
//   bench_export_bench write DIR; taskset -c 0,1 bench_export_bench mp4|gif|quality DIR
#include "capture/track_writer.h"
#include "model/capture_project.h"
#include "model/kelv_error.h"
#include "platform/ffmpeg/ffmpeg_device_capture.h"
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

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <thread>
#include <vector>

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
             && TestClips::writeAudio(dir.filePath("microphone.m4a"), {double(seconds), 48000, 1, {{0, 60, 0.3}}}, files)
             && writeCamera(dir.filePath("camera-1080.mov"), qualitySeconds);
    }

    static constexpr int qualitySeconds = 20;

    // A 1080p camera track as the recorder writes one: the generated picture read through
    // libavdevice as a camera, encoded with the recorder's settings.
    static bool writeCamera(const QString& path, int seconds)
    {
        const CaptureDevice camera{"bench-camera", "Test camera"};
        FfmpegDeviceCapture devices({{MediaType::video, camera, {"lavfi", "testsrc2=size=1920x1080:rate=30"}}});
        std::unique_ptr<DeviceInput> input;
        try {
            input = devices.openCamera(camera, QSize(1920, 1080));
        } catch (...) {
            return false;
        }
        FfmpegTrackFiles files;
        const std::unique_ptr<TrackFile> file = files.create(path, TrackFileType::quickTimeMovie);
        VideoTrackSettings settings;
        settings.width = 1920;
        settings.height = 1080;
        settings.averageBitRate = TrackWriter::videoBitRate(1920, 1080);
        settings.maxKeyFrameInterval = 60;
        if (!input || !file->addInput(settings) || !file->startWriting(0))
            return false;
        const int frames = seconds * rate;
        std::atomic<int> written{0};
        std::atomic<bool> failed{false};
        input->start([&](DeviceSample sample) {
            const auto* video = std::get_if<VideoSample>(&sample);
            if (!video || video->image.isNull() || written >= frames || failed)
                return;
            // Every frame, however long the encoder takes.
            while (!file->isReadyForMoreMediaData() && file->status() == TrackFile::Status::writing)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!file->append(MediaSample::video(video->image.copy(), double(written) / rate)))
                failed = true;
            ++written;
        });
        while (written < frames && !failed)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        input->stop();
        file->endSession(seconds);
        file->markAsFinished();
        file->finishWriting();
        return !failed && file->status() == TrackFile::Status::completed;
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

// The pictures of a movie's first video track as 8-bit 4:2:0 planes, one after another.
class YuvFrames {
public:
    explicit YuvFrames(const QString& path)
    {
        if (avformat_open_input(&format_, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
            return;
        avformat_find_stream_info(format_, nullptr);
        stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (stream_ < 0)
            return;
        const AVCodecParameters* par = format_->streams[stream_]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(par->codec_id);
        context_ = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context_, par);
        avcodec_open2(context_, codec, nullptr);
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
    }
    ~YuvFrames()
    {
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&context_);
        avformat_close_input(&format_);
    }

    struct Picture {
        double time = 0;
        int width = 0, height = 0;
        std::vector<uint8_t> planes[3];
    };

    // The next picture, or false at the end.
    bool next(Picture& picture)
    {
        if (!context_)
            return false;
        for (;;) {
            if (avcodec_receive_frame(context_, frame_) >= 0) {
                const AVRational base = format_->streams[stream_]->time_base;
                picture.time = double(frame_->best_effort_timestamp) * base.num / base.den;
                picture.width = frame_->width;
                picture.height = frame_->height;
                for (int p = 0; p < 3; ++p) {
                    const int w = p ? (frame_->width + 1) / 2 : frame_->width;
                    const int h = p ? (frame_->height + 1) / 2 : frame_->height;
                    picture.planes[p].resize(size_t(w) * h);
                    for (int y = 0; y < h; ++y)
                        std::memcpy(picture.planes[p].data() + size_t(y) * w,
                                    frame_->data[p] + qsizetype(y) * frame_->linesize[p], size_t(w));
                }
                av_frame_unref(frame_);
                return true;
            }
            if (ended_)
                return false;
            if (av_read_frame(format_, packet_) < 0) {
                ended_ = true;
                avcodec_send_packet(context_, nullptr);
                continue;
            }
            if (packet_->stream_index == stream_)
                avcodec_send_packet(context_, packet_);
            av_packet_unref(packet_);
        }
    }

private:
    AVFormatContext* format_ = nullptr;
    AVCodecContext* context_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    int stream_ = -1;
    bool ended_ = false;
};

// Squared differences of the Y, U and V planes of a movie against its source, each frame of
// the movie matched with the source frame it shows: the closest of those within a frame of
// its time. As ffmpeg's psnr filter counts them, over the pixels of all three planes.
struct Psnr {
    double squared[3] = {};
    double samples[3] = {};
    int frames = 0;

    static double decibels(double squared, double samples)
    {
        return samples > 0 && squared > 0 ? 10 * std::log10(255.0 * 255.0 / (squared / samples)) : 0;
    }
    double plane(int p) const { return decibels(squared[p], samples[p]); }
    double all() const
    {
        return decibels(squared[0] + squared[1] + squared[2], samples[0] + samples[1] + samples[2]);
    }
};

Psnr psnrAgainstSource(const QString& movie, const QString& source, double frameDuration)
{
    Psnr result;
    YuvFrames ours(movie);
    YuvFrames theirs(source);
    std::deque<YuvFrames::Picture> window;
    bool sourceEnded = false;
    YuvFrames::Picture picture;
    while (ours.next(picture)) {
        while (!sourceEnded && (window.empty() || window.back().time < picture.time + 1.5 * frameDuration)) {
            YuvFrames::Picture next;
            if (!theirs.next(next))
                sourceEnded = true;
            else
                window.push_back(std::move(next));
        }
        while (window.size() > 1 && window.front().time < picture.time - 1.5 * frameDuration)
            window.pop_front();
        double best[3] = {-1, -1, -1};
        for (const YuvFrames::Picture& candidate : window) {
            if (candidate.width != picture.width || candidate.height != picture.height
                || std::abs(candidate.time - picture.time) > 1.5 * frameDuration)
                continue;
            double sums[3] = {};
            for (int p = 0; p < 3; ++p) {
                const uint8_t* a = picture.planes[p].data();
                const uint8_t* b = candidate.planes[p].data();
                long long sum = 0;
                for (size_t i = 0; i < picture.planes[p].size(); ++i) {
                    const int d = int(a[i]) - int(b[i]);
                    sum += d * d;
                }
                sums[p] = double(sum);
            }
            if (best[0] < 0 || sums[0] + sums[1] + sums[2] < best[0] + best[1] + best[2])
                std::copy(sums, sums + 3, best);
        }
        if (best[0] < 0)
            continue;
        for (int p = 0; p < 3; ++p) {
            result.squared[p] += best[p];
            result.samples[p] += double(picture.planes[p].size());
        }
        ++result.frames;
    }
    return result;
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

// Plain exports of a recording that the editor leaves as it is, beside ffmpeg encoding the
// recorded file with the export's encoder settings: picture quality against the recorded
// frames, file size and time.
void quality(Package& package)
{
    struct Kind {
        const char* name;
        QString file;
        bool camera;
    };
    const Kind kinds[] = {{"screen", "screen.mov", false}, {"camera", "camera-1080.mov", true}};
    const double kept = Package::qualitySeconds;
    std::printf("Plain MP4 export of %.0f s of a 1080p30 recording; PSNR (Y U V, all) against the recorded frames\n", kept);
    for (const Kind& kind : kinds) {
        CaptureProject p("Bench", "video", 1920, 1080);
        p.duration = kept;
        p.edits.end = kept;
        p.screen = MediaFile{"screen.mov", 0};
        if (kind.camera) {
            // The camera over the whole canvas, as recorded: not mirrored.
            p.camera = MediaFile{kind.file, 0};
            p.edits.cues = {LayoutCue(0, CameraLayout::camera)};
            p.edits.mirrorCamera = false;
        }
        FfmpegMediaProbe probe;
        const VideoCompositionResult result =
            VideoComposer::composeNow(probe, p, package.dir.path(), true, VideoExportOptions());
        FfmpegMediaReaders readers;
        FfmpegMovieFiles movies;
        VideoExportSession session(readers, movies);
        const QString oursPath = package.dir.filePath(QStringLiteral("%1-ours.mp4").arg(kind.name));
        QElapsedTimer clock;
        clock.start();
        session.exportNow(result, oursPath);
        const double ours = clock.elapsed() / 1000.0;

        const QString peerPath = package.dir.filePath(QStringLiteral("%1-peer.mp4").arg(kind.name));
        const QStringList args = {"-v",  "error",  "-y",     "-i",  package.dir.filePath(kind.file),
                                  "-t",  QString::number(kept), "-an", "-c:v", "libx264", "-crf", "20",
                                  "-preset", "faster", "-bf", "0", "-threads", "2", peerPath};
        clock.restart();
        run("ffmpeg", args);
        const double peer = clock.elapsed() / 1000.0;

        const QString source = package.dir.filePath(kind.file);
        const Psnr oursPsnr = psnrAgainstSource(oursPath, source, 1.0 / rate);
        const Psnr peerPsnr = psnrAgainstSource(peerPath, source, 1.0 / rate);
        const double oursSize = QFileInfo(oursPath).size() / 1e6;
        const double peerSize = QFileInfo(peerPath).size() / 1e6;
        std::printf("%s recording (%d and %d frames compared)\n", kind.name, oursPsnr.frames, peerPsnr.frames);
        std::printf("  kelvoran  PSNR %.2f %.2f %.2f, %.2f dB  %.2f MB  %.2f s\n", oursPsnr.plane(0), oursPsnr.plane(1),
                    oursPsnr.plane(2), oursPsnr.all(), oursSize, ours);
        std::printf("  ffmpeg    PSNR %.2f %.2f %.2f, %.2f dB  %.2f MB  %.2f s\n", peerPsnr.plane(0), peerPsnr.plane(1),
                    peerPsnr.plane(2), peerPsnr.all(), peerSize, peer);
        std::printf("  ratio     %+.2f dB, %.3f of the peer's size, %.2f of its time\n", oursPsnr.all() - peerPsnr.all(),
                    oursSize / peerSize, ours / peer);
        std::printf("  peer: ffmpeg %s\n", args.join(' ').toUtf8().constData());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s write|mp4|gif|quality FOLDER\n", argv[0]);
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
        if (mode == "quality")
            quality(package);
    } catch (const KelvError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}

#include "platform/ffmpeg/ffmpeg_movie_file.h"

#include "model/kelv_error.h"
#include "platform/ffmpeg/ffmpeg_errors.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>

namespace {

QString nameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

} // namespace

FfmpegMovieFile::FfmpegMovieFile(const QString& path, const MovieSettings& settings, int queueFrames)
    : path_(path), queueFrames_(std::max(1, queueFrames))
{
    const KelvError refused(QStringLiteral("This recording could not be exported."));
    video_ = FfmpegVideoEncoder::open(settings.video, {settings.preset, 0});
    if (!video_)
        throw refused;
    if (settings.audio) {
        audio_ = FfmpegAudioEncoder::open(*settings.audio);
        if (!audio_)
            throw refused;
    }
    const QByteArray file = QFile::encodeName(path);
    if (avformat_alloc_output_context2(&format_, nullptr, "mp4", file.constData()) < 0 || !format_)
        throw refused;
    const auto addStream = [&](AVCodecContext* codec) {
        AVStream* stream = avformat_new_stream(format_, nullptr);
        if (!stream || avcodec_parameters_from_context(stream->codecpar, codec) < 0) {
            close();
            throw refused;
        }
        stream->time_base = codec->time_base;
        return stream;
    };
    videoStream_ = addStream(video_->codec());
    if (audio_)
        audioStream_ = addStream(audio_->codec());

    const int opened = avio_open(&format_->pb, file.constData(), AVIO_FLAG_WRITE);
    if (opened < 0) {
        close();
        throw KelvError(QStringLiteral("The movie “%1” could not be created (%2).")
                            .arg(nameOf(path), FfmpegErrors::describe(opened)));
    }
    AVDictionary* options = nullptr;
    if (settings.optimizeForNetworkUse)
        av_dict_set(&options, "movflags", "+faststart", 0);
    const int header = avformat_write_header(format_, &options);
    av_dict_free(&options);
    if (header < 0) {
        close();
        throw KelvError(QStringLiteral("The movie “%1” could not be started (%2).")
                            .arg(nameOf(path), FfmpegErrors::describe(header)));
    }
    thread_ = std::thread([this] { run(); });
}

FfmpegMovieFile::~FfmpegMovieFile()
{
    if (thread_.joinable()) {
        cancel();
        thread_.join();
    }
    close();
}

bool FfmpegMovieFile::append(const MediaSample& sample)
{
    const bool isVideo = sample.isVideo();
    const double time = sample.timing.presentationTime;
    std::optional<double>& last = isVideo ? lastVideo_ : lastAudio_;
    if (!std::isfinite(time) || (last && time <= *last) || (!isVideo && !audio_))
        return false;
    if (!(isVideo ? video_->accepts(sample) : audio_->accepts(sample)))
        return false;
    {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return !isVideo || queuedFrames_ < queueFrames_ || cancelled_ || failed_; });
        if (cancelled_ || failed_ || end_)
            return false;
        queue_.push_back(sample);
        if (isVideo)
            ++queuedFrames_;
    }
    last = time;
    wake_.notify_one();
    return true;
}

bool FfmpegMovieFile::finish(double end)
{
    {
        std::lock_guard lock(mutex_);
        if (!end_)
            end_ = end;
    }
    wake_.notify_one();
    if (thread_.joinable())
        thread_.join();
    close();
    std::lock_guard lock(mutex_);
    return !failed_ && !cancelled_;
}

void FfmpegMovieFile::cancel()
{
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        queue_.clear();
        queuedFrames_ = 0;
    }
    wake_.notify_one();
    room_.notify_all();
}

std::optional<QString> FfmpegMovieFile::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

void FfmpegMovieFile::fail(int code)
{
    std::lock_guard lock(mutex_);
    failed_ = true;
    if (!error_) {
        if (code == AVERROR(ENOSPC) || code == AVERROR(EDQUOT))
            error_ = QStringLiteral("The disk is full, so the export stopped: “%1” could not be written.").arg(nameOf(path_));
        else
            error_ = QStringLiteral("The movie “%1” could not be written (%2).")
                         .arg(nameOf(path_), FfmpegErrors::describe(code));
    }
    room_.notify_all();
}

void FfmpegMovieFile::close()
{
    if (!format_)
        return;
    if (format_->pb)
        avio_closep(&format_->pb);
    avformat_free_context(format_);
    format_ = nullptr;
}

int FfmpegMovieFile::write(AVPacket* packet, AVStream* stream, AVRational codecBase)
{
    av_packet_rescale_ts(packet, codecBase, stream->time_base);
    packet->stream_index = stream->index;
    return av_interleaved_write_frame(format_, packet);
}

void FfmpegMovieFile::run()
{
    const AVRational videoBase = video_->codec()->time_base;
    const auto videoSink = [&](AVPacket* packet) { return write(packet, videoStream_, videoBase); };
    const AVRational audioBase = audio_ ? audio_->codec()->time_base : AVRational{1, 1};
    const auto audioSink = [&](AVPacket* packet) { return write(packet, audioStream_, audioBase); };

    std::optional<double> end;
    for (;;) {
        MediaSample sample;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !queue_.empty() || end_ || cancelled_; });
            if (cancelled_ || failed_)
                return;
            if (queue_.empty()) {
                end = end_;
                break;
            }
            sample = std::move(queue_.front());
            queue_.pop_front();
        }
        const bool isVideo = sample.isVideo();
        const double time = sample.timing.presentationTime;
        const int result = isVideo ? video_->encode(sample, time, videoSink) : audio_->encode(sample, time, audioSink);
        if (isVideo) {
            std::lock_guard lock(mutex_);
            --queuedFrames_;
        }
        room_.notify_all();
        if (result < 0) {
            fail(result);
            return;
        }
    }

    int result = video_->flush(end, videoSink);
    if (result >= 0 && audio_)
        result = audio_->flush(end, audioSink);
    // The index goes to the front of the file here, which rewrites the whole file.
    if (result >= 0)
        result = av_write_trailer(format_);
    if (result >= 0 && format_->pb) {
        avio_flush(format_->pb);
        result = format_->pb->error;
    }
    if (result < 0)
        fail(result);
}

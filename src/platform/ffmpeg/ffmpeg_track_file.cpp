#include "platform/ffmpeg/ffmpeg_track_file.h"

#include "platform/ffmpeg/ffmpeg_audio_encoder.h"
#include "platform/ffmpeg/ffmpeg_errors.h"
#include "platform/ffmpeg/ffmpeg_video_encoder.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cmath>

std::unique_ptr<FfmpegStreamEncoder> FfmpegStreamEncoder::open(const TrackSettings& settings, const Choices& choices)
{
    if (const auto* video = std::get_if<VideoTrackSettings>(&settings))
        return FfmpegVideoEncoder::open(*video, choices);
    return FfmpegAudioEncoder::open(std::get<AudioTrackSettings>(settings));
}

FfmpegTrackFile::FfmpegTrackFile(QString path, TrackFileType type, FfmpegStreamEncoder::Choices choices, Limits limits)
    : path_(std::move(path)), type_(type), choices_(std::move(choices)), limits_(limits)
{
}

FfmpegTrackFile::~FfmpegTrackFile()
{
    if (thread_.joinable()) {
        markAsFinished();
        thread_.join();
    }
    encoder_.reset();
    if (format_)
        closeFile(true);
}

QString FfmpegTrackFile::fileName() const
{
    return QFileInfo(path_).fileName();
}

bool FfmpegTrackFile::addInput(const TrackSettings& settings)
{
    if (encoder_ || status_ != Status::unknown)
        return false;
    encoder_ = FfmpegStreamEncoder::open(settings, choices_);
    if (!encoder_)
        return false;
    video_ = std::holds_alternative<VideoTrackSettings>(settings);
    queueLimit_ = video_ ? std::max(1, limits_.videoQueueFrames)
                         : std::max<std::int64_t>(encoder_->codec()->frame_size,
                                                  std::llround(limits_.audioQueueSeconds
                                                               * std::get<AudioTrackSettings>(settings).sampleRate));
    return true;
}

bool FfmpegTrackFile::startWriting(double sessionStart)
{
    if (!encoder_ || status_ != Status::unknown)
        return false;
    const QByteArray path = QFile::encodeName(path_);
    const char* muxer = type_ == TrackFileType::quickTimeMovie ? "mov" : "ipod";
    if (avformat_alloc_output_context2(&format_, nullptr, muxer, path.constData()) < 0 || !format_) {
        fail(QStringLiteral("This kind of recording file cannot be written."));
        return false;
    }
    AVStream* stream = avformat_new_stream(format_, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder_->codec()) < 0) {
        closeFile(false);
        return false;
    }
    stream->time_base = encoder_->codec()->time_base;
    // The encoder's priming never reaches the file (see run), so no edit list is written for it.
    stream->codecpar->initial_padding = 0;
    const int opened = avio_open(&format_->pb, path.constData(), AVIO_FLAG_WRITE);
    if (opened < 0) {
        fail(QStringLiteral("The recording file “%1” could not be created (%2).")
                 .arg(fileName(), FfmpegErrors::describe(opened)));
        closeFile(false);
        return false;
    }
    AVDictionary* options = nullptr;
    if (fragmentInterval_ > 0) {
        // Each fragment goes to the file as soon as it is cut, not when a buffer fills.
        format_->flush_packets = 1;
        // Each fragment is complete on disk, so a killed process keeps all but the last one;
        // the header goes out at once, so even a kill before the first fragment leaves a file.
        av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
        av_dict_set_int(&options, "frag_duration", std::llround(fragmentInterval_ * 1e6), 0);
    }
    const int header = avformat_write_header(format_, &options);
    av_dict_free(&options);
    if (header < 0) {
        fail(QStringLiteral("The recording file “%1” could not be started (%2).")
                 .arg(fileName(), FfmpegErrors::describe(header)));
        closeFile(false);
        return false;
    }
    sessionStart_ = sessionStart;
    status_ = Status::writing;
    thread_ = std::thread([this] { run(); });
    return true;
}

std::optional<QString> FfmpegTrackFile::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

bool FfmpegTrackFile::isReadyForMoreMediaData() const
{
    std::lock_guard lock(mutex_);
    return status_ == Status::writing && !finished_ && queued_ < queueLimit_;
}

bool FfmpegTrackFile::append(const MediaSample& sample)
{
    if (status_ != Status::writing || !encoder_->accepts(sample))
        return false;
    const double time = sample.timing.presentationTime - sessionStart_;
    if (!std::isfinite(time))
        return false;
    if (video_) {
        // The encoder needs rising times; a frame not later than the one before is refused.
        const auto tick = [](double t) { return std::llround(t * FfmpegVideoEncoder::timeScale); };
        if (lastTime_ && tick(time) <= tick(*lastTime_))
            return false;
    }
    lastTime_ = time;
    {
        std::lock_guard lock(mutex_);
        if (finished_)
            return false;
        queue_.push_back(sample);
        queued_ += video_ ? 1 : sample.audioFrameCount();
    }
    wake_.notify_one();
    return true;
}

void FfmpegTrackFile::endSession(double time)
{
    std::lock_guard lock(mutex_);
    sessionEnd_ = time - sessionStart_;
}

void FfmpegTrackFile::markAsFinished()
{
    {
        std::lock_guard lock(mutex_);
        finished_ = true;
    }
    wake_.notify_one();
}

void FfmpegTrackFile::finishWriting()
{
    if (!thread_.joinable())
        return;
    markAsFinished();
    thread_.join();
}

void FfmpegTrackFile::fail(const QString& sentence)
{
    std::lock_guard lock(mutex_);
    if (!error_)
        error_ = sentence;
    status_ = Status::failed;
}

void FfmpegTrackFile::closeFile(bool keep)
{
    if (format_->pb)
        avio_closep(&format_->pb);
    avformat_free_context(format_);
    format_ = nullptr;
    if (!keep)
        QFile::remove(path_);
}

void FfmpegTrackFile::run()
{
    AVStream* stream = format_->streams[0];
    const AVRational codecBase = encoder_->codec()->time_base;
    const auto sink = [&](AVPacket* packet) {
        // An AAC encoder's first block only primes it and lies wholly before time zero.
        // Readers ignore the edit list meant to hide it in fragmented files and would start
        // the sound early; the track starts with the block that holds its first sample.
        if (!video_ && packet->pts != AV_NOPTS_VALUE && packet->pts + packet->duration <= 0)
            return 0;
        av_packet_rescale_ts(packet, codecBase, stream->time_base);
        packet->stream_index = 0;
        return av_write_frame(format_, packet);
    };
    const auto writeFailed = [&](int code) {
        if (code == AVERROR(ENOSPC) || code == AVERROR(EDQUOT))
            fail(QStringLiteral("The disk is full, so the recording stopped: “%1” could not be written.").arg(fileName()));
        else
            fail(QStringLiteral("The recording file “%1” could not be written (%2).")
                     .arg(fileName(), FfmpegErrors::describe(code)));
    };

    for (;;) {
        MediaSample sample;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !queue_.empty() || finished_; });
            if (queue_.empty())
                break;
            sample = std::move(queue_.front());
            queue_.pop_front();
        }
        int result = 0;
        if (status_ != Status::failed)
            result = encoder_->encode(sample, sample.timing.presentationTime - sessionStart_, sink);
        {
            // Counted until encoded, so a busy encoder shows as a full queue.
            std::lock_guard lock(mutex_);
            queued_ -= video_ ? 1 : sample.audioFrameCount();
        }
        if (result < 0)
            writeFailed(result);
    }

    std::optional<double> end;
    {
        std::lock_guard lock(mutex_);
        end = sessionEnd_;
    }
    if (status_ != Status::failed) {
        const int flushed = encoder_->flush(end, sink);
        if (flushed < 0)
            writeFailed(flushed);
    }
    const int trailer = av_write_trailer(format_);
    if (trailer < 0 && status_ != Status::failed)
        writeFailed(trailer);
    if (format_->pb) {
        avio_flush(format_->pb);
        if (format_->pb->error < 0 && status_ != Status::failed)
            writeFailed(format_->pb->error);
    }
    closeFile(true);
    if (status_ != Status::failed)
        status_ = Status::completed;
}

#include "platform/ffmpeg/ffmpeg_audio_track_reader.h"

#include "model/kelv_error.h"
#include "platform/ffmpeg/ffmpeg_media_input.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// A seek starts decoding this many frames before the time asked for: an AAC frame overlaps
// the one before it and an MP3 frame reaches back into earlier ones, so the first frames
// after a jump are not yet the file's sound.
constexpr int settleFrames = 4;
// Samples per frame when the codec does not say.
constexpr int usualFrameSize = 1152;

} // namespace

FfmpegAudioTrackReader::FfmpegAudioTrackReader(const QString& path, AudioReadFormat format)
    : input_(FfmpegMediaInput::open(path))
{
    stream_ = input_->firstStream(AVMEDIA_TYPE_AUDIO);
    if (stream_ < 0)
        throw KelvError(QStringLiteral("The media file “%1” has no audio track.").arg(input_->name()));
    for (unsigned i = 0; i < input_->format()->nb_streams; ++i)
        if (int(i) != stream_)
            input_->format()->streams[i]->discard = AVDISCARD_ALL;
    AVCodecContext* decoder = input_->openDecoder(stream_, 1);
    const AVStream& stream = *input_->format()->streams[stream_];
    const int inputChannels = decoder->ch_layout.nb_channels;
    if (decoder->sample_rate <= 0 || inputChannels <= 0)
        throw KelvError(QStringLiteral("The media file “%1” has no readable audio.").arg(input_->name()));
    rate_ = format.sampleRate > 0 ? format.sampleRate : decoder->sample_rate;
    channels_ = format.channels > 0 ? format.channels : inputChannels;
    duration_ = input_->format()->duration != AV_NOPTS_VALUE && input_->format()->duration > 0
                    ? double(input_->format()->duration) / AV_TIME_BASE
                    : input_->durationOf(stream);
    nextTime_ = FfmpegMediaInput::startOf(stream);

    AVChannelLayout out;
    av_channel_layout_default(&out, channels_);
    const int made = swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_FLT, rate_, &decoder->ch_layout,
                                         decoder->sample_fmt, decoder->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&out);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (made < 0 || !resampler_ || swr_init(resampler_) < 0 || !packet_ || !frame_)
        throw KelvError(QStringLiteral("The audio of “%1” cannot be converted.").arg(input_->name()));
}

FfmpegAudioTrackReader::~FfmpegAudioTrackReader()
{
    swr_free(&resampler_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
}

std::optional<AudioBuffer> FfmpegAudioTrackReader::convert(const AVFrame* frame)
{
    const int in = frame ? frame->nb_samples : 0;
    const int room = swr_get_out_samples(resampler_, in);
    if (room <= 0)
        return std::nullopt;
    AudioBuffer buffer;
    buffer.samples.resize(size_t(room) * size_t(channels_));
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(buffer.samples.data())};
    const int made = swr_convert(resampler_, out, room, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in);
    if (made <= 0)
        return std::nullopt;
    buffer.samples.resize(size_t(made) * size_t(channels_));
    if (frame) {
        const AVStream& stream = *input_->format()->streams[stream_];
        const int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        if (pts != AV_NOPTS_VALUE) {
            // What the resampler still holds was presented before this frame.
            const double held = double(swr_get_delay(resampler_, rate_)) / rate_;
            nextTime_ = double(pts) * av_q2d(stream.time_base) - (double(made) / rate_ + held - double(in) / frame->sample_rate);
        }
    }
    buffer.time = nextTime_;
    nextTime_ += double(made) / rate_;
    return buffer;
}

std::optional<AudioBuffer> FfmpegAudioTrackReader::decoded()
{
    while (!ended_) {
        if (!input_->decodeNext(frame_, packet_, stream_, flushed_)) {
            ended_ = true;
            break;
        }
        ++framesDecoded_;
        auto buffer = convert(frame_);
        av_frame_unref(frame_);
        if (buffer)
            return buffer;
    }
    // What the resampler kept back.
    return convert(nullptr);
}

std::optional<AudioBuffer> FfmpegAudioTrackReader::next()
{
    for (;;) {
        std::optional<AudioBuffer> buffer = decoded();
        if (!buffer || !seeking_)
            return buffer;
        Seeking& seeking = *seeking_;
        const double halfSample = 0.5 / rate_;
        if (std::exchange(seeking.first, false) && !seeking.fromStart && buffer->time > seeking.to + halfSample) {
            // The index sent us past the time: read from the start instead.
            seekTo(seeking.to, true);
            seeking_ = Seeking{seeking.to, true, true};
            continue;
        }
        const long long frames = (long long)(buffer->samples.size()) / channels_;
        const long long drop = std::llround((seeking.to - buffer->time) * rate_);
        if (drop >= frames)
            continue;
        seeking_.reset();
        if (drop > 0) {
            buffer->samples.erase(buffer->samples.begin(), buffer->samples.begin() + drop * channels_);
            buffer->time += double(drop) / rate_;
        }
        return buffer;
    }
}

void FfmpegAudioTrackReader::seekTo(double seconds, bool toStart)
{
    AVFormatContext* format = input_->format();
    const AVStream& stream = *format->streams[stream_];
    const AVCodecContext* decoder = input_->decoder();
    const int frameSize = decoder->frame_size > 0 ? decoder->frame_size : usualFrameSize;
    const double settle = double(std::max<int64_t>(stream.codecpar->seek_preroll, int64_t(settleFrames) * frameSize)) /
                          std::max(decoder->sample_rate, 1);
    // Saturate: a time far outside the file must not overflow the timestamp.
    const double target = std::clamp((seconds - settle) / av_q2d(stream.time_base), -9.0e18, 9.0e18);
    const int64_t ts = toStart ? std::numeric_limits<int64_t>::min() + 1 : int64_t(std::floor(target));
    if (toStart || av_seek_frame(format, stream_, ts, AVSEEK_FLAG_BACKWARD) < 0)
        avformat_seek_file(format, stream_, std::numeric_limits<int64_t>::min(), ts, ts, 0);
    avcodec_flush_buffers(input_->decoder());
    // What the resampler holds belongs before the jump.
    swr_close(resampler_);
    swr_init(resampler_);
    flushed_ = false;
    ended_ = false;
    nextTime_ = seconds;
}

void FfmpegAudioTrackReader::seek(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    seekTo(seconds, false);
    seeking_ = Seeking{seconds, false, true};
}

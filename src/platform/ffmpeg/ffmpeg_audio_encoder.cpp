#include "platform/ffmpeg/ffmpeg_audio_encoder.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cmath>

namespace {

AVSampleFormat packedFormat(AudioFormat::SampleType type)
{
    switch (type) {
    case AudioFormat::SampleType::int16:
        return AV_SAMPLE_FMT_S16;
    case AudioFormat::SampleType::int32:
        return AV_SAMPLE_FMT_S32;
    case AudioFormat::SampleType::float32:
        break;
    }
    return AV_SAMPLE_FMT_FLT;
}

} // namespace

std::unique_ptr<FfmpegAudioEncoder> FfmpegAudioEncoder::open(const AudioTrackSettings& settings)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec || !settings.source.isUsable() || settings.channels < 1 || settings.channels > 2
        || settings.sampleRate != settings.source.sampleRate)
        return nullptr;
    std::unique_ptr<FfmpegAudioEncoder> encoder(new FfmpegAudioEncoder);
    encoder->source_ = settings.source;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    encoder->context_ = c;
    encoder->frame_ = av_frame_alloc();
    encoder->packet_ = av_packet_alloc();
    if (!c || !encoder->frame_ || !encoder->packet_)
        return nullptr;
    c->sample_fmt = AV_SAMPLE_FMT_FLTP;
    c->sample_rate = settings.sampleRate;
    av_channel_layout_default(&c->ch_layout, settings.channels);
    c->bit_rate = settings.bitRate;
    c->profile = FF_PROFILE_AAC_LOW;
    c->time_base = AVRational{1, settings.sampleRate};
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(c, codec, nullptr) < 0)
        return nullptr;

    AVChannelLayout in{};
    av_channel_layout_default(&in, settings.source.channels);
    const int made =
        swr_alloc_set_opts2(&encoder->resampler_, &c->ch_layout, AV_SAMPLE_FMT_FLTP, c->sample_rate, &in,
                            packedFormat(settings.source.sampleType), settings.source.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&in);
    if (made < 0 || swr_init(encoder->resampler_) < 0)
        return nullptr;
    encoder->fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, c->ch_layout.nb_channels, c->frame_size * 4);
    if (!encoder->fifo_)
        return nullptr;
    return encoder;
}

FfmpegAudioEncoder::~FfmpegAudioEncoder()
{
    av_audio_fifo_free(fifo_);
    swr_free(&resampler_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
}

bool FfmpegAudioEncoder::accepts(const MediaSample& sample) const
{
    return sample.image.isNull() && sample.audioFormat && *sample.audioFormat == source_;
}

int FfmpegAudioEncoder::encode(const MediaSample& sample, double time, const PacketSink& sink)
{
    const int count = int(sample.audioFrameCount());
    if (count == 0)
        return 0;
    if (std::isfinite(time)) {
        const std::int64_t due = std::llround(time * context_->sample_rate);
        const std::int64_t missing = due - (encoded_ + av_audio_fifo_size(fifo_));
        if (missing > std::llround(silenceAfter * context_->sample_rate))
            if (const int result = encodeSilence(missing, sink); result < 0)
                return result;
    }
    const int channels = context_->ch_layout.nb_channels;
    planes_.resize(size_t(count) * sizeof(float) * channels);
    std::uint8_t* out[2] = {planes_.data(), planes_.data() + size_t(count) * sizeof(float)};
    const auto* in = reinterpret_cast<const std::uint8_t*>(sample.pcm.constData());
    const int converted = swr_convert(resampler_, out, count, &in, count);
    if (converted < 0)
        return converted;
    const int written = av_audio_fifo_write(fifo_, reinterpret_cast<void**>(out), converted);
    if (written < 0)
        return written;
    while (av_audio_fifo_size(fifo_) >= context_->frame_size) {
        const int result = encodeFrames(context_->frame_size, sink);
        if (result < 0)
            return result;
    }
    return 0;
}

int FfmpegAudioEncoder::encodeSilence(std::int64_t count, const PacketSink& sink)
{
    // A block at a time, so a long gap costs no more memory than a short one.
    const int channels = context_->ch_layout.nb_channels;
    const int block = context_->frame_size;
    planes_.assign(size_t(block) * sizeof(float) * channels, 0);
    std::uint8_t* zeros[2] = {planes_.data(), planes_.data() + size_t(block) * sizeof(float)};
    while (count > 0) {
        const int n = int(std::min<std::int64_t>(count, block));
        if (const int written = av_audio_fifo_write(fifo_, reinterpret_cast<void**>(zeros), n); written < 0)
            return written;
        count -= n;
        while (av_audio_fifo_size(fifo_) >= block) {
            if (const int result = encodeFrames(block, sink); result < 0)
                return result;
        }
    }
    return 0;
}

int FfmpegAudioEncoder::encodeFrames(int count, const PacketSink& sink)
{
    av_frame_unref(frame_);
    frame_->nb_samples = count;
    frame_->format = context_->sample_fmt;
    frame_->sample_rate = context_->sample_rate;
    int result = av_channel_layout_copy(&frame_->ch_layout, &context_->ch_layout);
    if (result < 0 || (result = av_frame_get_buffer(frame_, 0)) < 0)
        return result;
    if (av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->data), count) < count)
        return AVERROR(EIO);
    frame_->pts = encoded_;
    encoded_ += count;
    result = avcodec_send_frame(context_, frame_);
    av_frame_unref(frame_);
    return result < 0 ? result : drain(sink);
}

int FfmpegAudioEncoder::drain(const PacketSink& sink)
{
    int result;
    while ((result = avcodec_receive_packet(context_, packet_)) >= 0) {
        if (packet_->duration <= 0)
            packet_->duration = context_->frame_size;
        result = sink(packet_);
        av_packet_unref(packet_);
        if (result < 0)
            return result;
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : result;
}

int FfmpegAudioEncoder::flush(std::optional<double> end, const PacketSink& sink)
{
    // Whatever lies past the track's end is left out; sound that stopped before it is
    // followed by silence.
    int rest = av_audio_fifo_size(fifo_);
    if (end) {
        const std::int64_t endFrame = std::llround(*end * context_->sample_rate);
        if (const std::int64_t missing = endFrame - (encoded_ + rest); missing > 0) {
            if (const int result = encodeSilence(missing, sink); result < 0)
                return result;
            rest = av_audio_fifo_size(fifo_);
        }
        rest = int(std::clamp<std::int64_t>(endFrame - encoded_, 0, rest));
    }
    while (rest > 0) {
        const int count = std::min(rest, context_->frame_size);
        const int result = encodeFrames(count, sink);
        if (result < 0)
            return result;
        rest -= count;
    }
    const int result = avcodec_send_frame(context_, nullptr);
    return result < 0 ? result : drain(sink);
}

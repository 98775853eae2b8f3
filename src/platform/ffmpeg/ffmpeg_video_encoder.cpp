#include "platform/ffmpeg/ffmpeg_video_encoder.h"

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <libyuv/convert.h>
#include <libyuv/convert_from_argb.h>
#include <libyuv/scale_argb.h>

#include <algorithm>
#include <cmath>

namespace {

int alignedTo(int value, int alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

bool isBgra(QImage::Format format)
{
    return format == QImage::Format_ARGB32 || format == QImage::Format_ARGB32_Premultiplied
           || format == QImage::Format_RGB32;
}

} // namespace

int FfmpegVideoEncoder::threadsFor(int width, int height)
{
    const double fullHD = 1920.0 * 1080.0;
    return std::clamp(int(std::ceil(2.0 * width * height / fullHD)), 2, 8);
}

std::unique_ptr<FfmpegVideoEncoder> FfmpegVideoEncoder::open(const VideoTrackSettings& settings, const Choices& choices)
{
    const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
    // Packets are timed from the next one's time, which needs them in presentation order:
    // no reordered frames.
    if (!codec || settings.allowFrameReordering || settings.width < 2 || settings.height < 2 || settings.width % 2
        || settings.height % 2)
        return nullptr;
    std::unique_ptr<FfmpegVideoEncoder> encoder(new FfmpegVideoEncoder);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    encoder->context_ = c;
    encoder->frame_ = av_frame_alloc();
    encoder->packet_ = av_packet_alloc();
    encoder->held_ = av_packet_alloc();
    encoder->previous_ = av_frame_alloc();
    if (!c || !encoder->frame_ || !encoder->packet_ || !encoder->held_ || !encoder->previous_)
        return nullptr;
    if (settings.slot > 0 && std::isfinite(settings.slot))
        encoder->slotTicks_ = std::max<std::int64_t>(1, std::llround(settings.slot * timeScale));

    c->width = settings.width;
    c->height = settings.height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, timeScale};
    // Frames come at their own times; the nominal rate only seeds the rate control.
    c->framerate = AVRational{settings.frameRate > 0 ? settings.frameRate : 30, 1};
    if (!settings.constantRateFactor)
        c->bit_rate = settings.averageBitRate;
    c->gop_size = settings.maxKeyFrameInterval;
    c->max_b_frames = 0;
    c->thread_count = choices.threads > 0 ? choices.threads : threadsFor(settings.width, settings.height);
    c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // sRGB screens have BT.709 primaries; libyuv converts with the BT.601 matrix, so that
    // is the matrix the stream names, and players turn it back into the same colours.
    c->color_primaries = AVCOL_PRI_BT709;
    c->color_trc = AVCOL_TRC_BT709;
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_range = AVCOL_RANGE_MPEG;

    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", choices.preset.toUtf8().constData(), 0);
    if (settings.constantRateFactor)
        av_dict_set(&options, "crf", QByteArray::number(*settings.constantRateFactor).constData(), 0);
    const int opened = avcodec_open2(c, codec, &options);
    av_dict_free(&options);
    if (opened < 0)
        return nullptr;

    // One buffer per frame holds the three planes.
    const int w = settings.width;
    const int h = settings.height;
    encoder->strides_[0] = alignedTo(w, 64);
    encoder->strides_[1] = encoder->strides_[2] = alignedTo(w / 2, 64);
    encoder->offsets_[0] = 0;
    encoder->offsets_[1] = encoder->strides_[0] * h;
    encoder->offsets_[2] = encoder->offsets_[1] + encoder->strides_[1] * (h / 2);
    encoder->poolSize_ = encoder->offsets_[2] + encoder->strides_[2] * (h / 2) + 64;
    encoder->pool_ = av_buffer_pool_init(encoder->poolSize_, nullptr);
    if (!encoder->pool_)
        return nullptr;
    return encoder;
}

FfmpegVideoEncoder::~FfmpegVideoEncoder()
{
    sws_freeContext(converter_);
    av_packet_free(&held_);
    av_packet_free(&packet_);
    av_frame_free(&previous_);
    av_frame_free(&frame_);
    avcodec_free_context(&context_);
    av_buffer_pool_uninit(&pool_);
}

bool FfmpegVideoEncoder::accepts(const MediaSample& sample) const
{
    if (!sample.picture.isNull()) {
        const QSize size = sample.picture.size;
        return size.width() - context_->width >= 0 && size.width() - context_->width <= 1
               && size.height() - context_->height >= 0 && size.height() - context_->height <= 1;
    }
    return !sample.image.isNull() && isBgra(sample.image.format());
}

AVFrame* FfmpegVideoEncoder::pooledFrame()
{
    av_frame_unref(frame_);
    AVBufferRef* buffer = av_buffer_pool_get(pool_);
    if (!buffer)
        return nullptr;
    frame_->buf[0] = buffer;
    for (int i = 0; i < 3; ++i) {
        frame_->data[i] = buffer->data + offsets_[i];
        frame_->linesize[i] = strides_[i];
    }
    frame_->format = AV_PIX_FMT_YUV420P;
    frame_->width = context_->width;
    frame_->height = context_->height;
    frame_->color_primaries = context_->color_primaries;
    frame_->color_trc = context_->color_trc;
    frame_->colorspace = context_->colorspace;
    frame_->color_range = context_->color_range;
    return frame_;
}

int FfmpegVideoEncoder::encode(const MediaSample& sample, double time, const PacketSink& sink)
{
    AVFrame* frame = pooledFrame();
    if (!frame)
        return AVERROR(ENOMEM);
    if (!sample.picture.isNull()) {
        if (const int taken = take(sample.picture, frame); taken < 0) {
            av_frame_unref(frame);
            return taken;
        }
    } else {
        convert(sample.image, frame);
    }
    frame->pts = std::llround(time * timeScale);
    int result = repeatUntil(frame->pts, sink);
    if (result >= 0)
        result = send(frame, sink);
    if (result >= 0 && slotTicks_ > 0) {
        // Its buffer stays out of the pool while it may be repeated.
        av_frame_unref(previous_);
        result = av_frame_ref(previous_, frame);
    }
    av_frame_unref(frame);
    return result;
}

void FfmpegVideoEncoder::convert(const QImage& image, AVFrame* frame)
{
    const int w = context_->width;
    const int h = context_->height;
    const std::uint8_t* pixels = image.constBits();
    int bytesPerLine = int(image.bytesPerLine());
    // A frame one pixel larger (an odd size rounded down to the encoder's even one) loses its
    // last column or row; one of any other size is scaled to the track's.
    const bool fits =
        image.width() - w >= 0 && image.width() - w <= 1 && image.height() - h >= 0 && image.height() - h <= 1;
    if (!fits) {
        scaled_.resize(size_t(w) * h * 4);
        libyuv::ARGBScale(pixels, bytesPerLine, image.width(), image.height(), scaled_.data(), w * 4, w, h,
                          libyuv::kFilterBilinear);
        pixels = scaled_.data();
        bytesPerLine = w * 4;
    }
    libyuv::ARGBToI420(pixels, bytesPerLine, frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1],
                       frame->data[2], frame->linesize[2], w, h);
}

int FfmpegVideoEncoder::take(const YuvPicture& picture, AVFrame* frame)
{
    const int w = context_->width;
    const int h = context_->height;
    // The stream's own matrix and range: the planes go in as they are.
    if (picture.matrix == YuvPicture::Matrix::bt601 && !picture.fullRange) {
        libyuv::I420Copy(picture.planes[0], picture.strides[0], picture.planes[1], picture.strides[1],
                         picture.planes[2], picture.strides[2], frame->data[0], frame->linesize[0], frame->data[1],
                         frame->linesize[1], frame->data[2], frame->linesize[2], w, h);
        return 0;
    }
    // Any other goes through RGB into the stream's matrix, so every frame of the stream
    // shares one, whichever way it came. libswscale's exact path keeps flat colours within a
    // level, where libyuv's BT.709 loses several in blue.
    int space = SWS_CS_ITU601;
    if (picture.matrix == YuvPicture::Matrix::bt709)
        space = SWS_CS_ITU709;
    else if (picture.matrix == YuvPicture::Matrix::bt2020)
        space = SWS_CS_BT2020;
    converter_ = sws_getCachedContext(converter_, w, h, AV_PIX_FMT_YUV420P, w, h, AV_PIX_FMT_BGRA,
                                      SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT, nullptr, nullptr, nullptr);
    if (!converter_)
        return AVERROR(ENOMEM);
    sws_setColorspaceDetails(converter_, sws_getCoefficients(space), picture.fullRange ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    scaled_.resize(size_t(w) * h * 4);
    const std::uint8_t* const in[4] = {picture.planes[0], picture.planes[1], picture.planes[2], nullptr};
    const int inStrides[4] = {picture.strides[0], picture.strides[1], picture.strides[2], 0};
    std::uint8_t* const out[4] = {scaled_.data(), nullptr, nullptr, nullptr};
    const int outStrides[4] = {w * 4, 0, 0, 0};
    if (sws_scale(converter_, in, inStrides, 0, h, out, outStrides) != h)
        return AVERROR(EINVAL);
    libyuv::ARGBToI420(scaled_.data(), w * 4, frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1],
                       frame->data[2], frame->linesize[2], w, h);
    return 0;
}

int FfmpegVideoEncoder::repeatUntil(std::int64_t pts, const PacketSink& sink)
{
    if (slotTicks_ <= 0 || !previous_->buf[0])
        return 0;
    // A slot is empty when the next frame comes more than half a slot after it begins.
    for (std::int64_t at = previous_->pts + slotTicks_; at + slotTicks_ / 2 < pts; at += slotTicks_) {
        AVFrame* copy = av_frame_clone(previous_);
        if (!copy)
            return AVERROR(ENOMEM);
        copy->pts = at;
        const int result = send(copy, sink);
        av_frame_free(&copy);
        if (result < 0)
            return result;
        previous_->pts = at;
    }
    return 0;
}

int FfmpegVideoEncoder::send(AVFrame* frame, const PacketSink& sink)
{
    int result = avcodec_send_frame(context_, frame);
    if (result < 0)
        return result;
    while ((result = avcodec_receive_packet(context_, packet_)) >= 0) {
        result = pass(packet_, sink);
        if (result < 0)
            return result;
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : result;
}

int FfmpegVideoEncoder::pass(AVPacket* packet, const PacketSink& sink)
{
    if (!holding_) {
        av_packet_move_ref(held_, packet);
        holding_ = true;
        return 0;
    }
    held_->duration = std::max<std::int64_t>(1, packet->pts - held_->pts);
    lastDuration_ = held_->duration;
    const int result = sink(held_);
    av_packet_unref(held_);
    av_packet_move_ref(held_, packet);
    return result;
}

int FfmpegVideoEncoder::flush(std::optional<double> end, const PacketSink& sink)
{
    int result = end ? repeatUntil(std::llround(*end * timeScale), sink) : 0;
    av_frame_unref(previous_);
    if (result >= 0)
        result = send(nullptr, sink);
    if (result < 0 || !holding_)
        return result;
    // The last frame lasts until the track's end, or as long as the one before it.
    const std::int64_t endTicks = end ? std::llround(*end * timeScale) : held_->pts + lastDuration_;
    held_->duration = std::max<std::int64_t>(1, endTicks - held_->pts);
    result = sink(held_);
    av_packet_unref(held_);
    holding_ = false;
    return result;
}

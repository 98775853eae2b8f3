#include "platform/ffmpeg/ffmpeg_video_frames.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>

namespace {

struct Input {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    ~Input()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
};

// The frame converted to a picture of at most `bounds`, proportions kept.
QImage picture(const AVFrame& f, QSize bounds)
{
    QSize size(f.width, f.height);
    if (size.width() > bounds.width() || size.height() > bounds.height())
        size = size.scaled(bounds, Qt::KeepAspectRatio);
    size = size.expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_RGB32);
    SwsContext* scaler = sws_getContext(f.width, f.height, AVPixelFormat(f.format), size.width(), size.height(),
                                        AV_PIX_FMT_BGRA, SWS_AREA, nullptr, nullptr, nullptr);
    if (!scaler)
        return {};
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    const bool done = sws_scale(scaler, f.data, f.linesize, 0, f.height, planes, strides) == size.height();
    sws_freeContext(scaler);
    return done ? image : QImage();
}

} // namespace

QImage FfmpegVideoFrames::frame(const QString& path, double seconds, QSize bounds)
{
    Input in;
    if (!in.packet || !in.frame)
        return {};
    if (avformat_open_input(&in.format, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return {};
    if (avformat_find_stream_info(in.format, nullptr) < 0)
        return {};
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec)
        return {};
    in.decoder = avcodec_alloc_context3(codec);
    if (!in.decoder || avcodec_parameters_to_context(in.decoder, in.format->streams[stream]->codecpar) < 0
        || avcodec_open2(in.decoder, codec, nullptr) < 0)
        return {};
    const AVRational base = in.format->streams[stream]->time_base;
    const int64_t target = av_rescale_q(std::llround(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, base);
    // Recordings are short enough to decode from the start: the key frame before the time
    // asked for is found without trusting the file's index.
    QImage best;
    auto take = [&]() -> bool { // true once a picture at or past the target was seen
        while (avcodec_receive_frame(in.decoder, in.frame) >= 0) {
            const int64_t pts = in.frame->best_effort_timestamp;
            if (best.isNull() || pts == AV_NOPTS_VALUE || pts <= target)
                best = picture(*in.frame, bounds);
            const bool past = pts != AV_NOPTS_VALUE && pts >= target;
            av_frame_unref(in.frame);
            if (past)
                return true;
        }
        return false;
    };
    while (av_read_frame(in.format, in.packet) >= 0) {
        const bool ours = in.packet->stream_index == stream;
        if (ours)
            avcodec_send_packet(in.decoder, in.packet);
        av_packet_unref(in.packet);
        if (ours && take())
            return best;
    }
    avcodec_send_packet(in.decoder, nullptr);
    take();
    return best;
}

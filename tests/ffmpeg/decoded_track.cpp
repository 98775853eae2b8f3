#include "decoded_track.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <QFile>

#include <algorithm>
#include <cmath>
#include <memory>

double DecodedTrack::onset() const
{
    for (size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > 0.1f)
            return firstSampleTime + double(i / size_t(channels)) / sampleRate;
    }
    return -1;
}

int DecodedTrack::longestKeyFrameGap() const
{
    int longest = 0;
    int run = 0;
    for (const Packet& p : packets) {
        run = p.key ? 1 : run + 1;
        longest = std::max(longest, run);
    }
    return longest;
}

namespace {

QImage toImage(const AVFrame* frame)
{
    QImage image(frame->width, frame->height, QImage::Format_RGB32);
    SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                     frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
    // Read with the matrix the stream names.
    const int* coefficients = sws_getCoefficients(frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
    sws_setColorspaceDetails(sws, coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
    uint8_t* out[1] = {image.bits()};
    const int strides[1] = {int(image.bytesPerLine())};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, out, strides);
    sws_freeContext(sws);
    return image;
}

} // namespace

DecodedTrack decodeTrack(const QString& path, bool keepPictures, int streamIndex, QRect part)
{
    DecodedTrack track;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return track;
    std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closeFormat(&format, avformat_close_input);
    if (avformat_find_stream_info(format, nullptr) < 0 || streamIndex < 0 || int(format->nb_streams) <= streamIndex)
        return track;
    track.format = QString::fromUtf8(format->iformat->name);
    AVStream* stream = format->streams[streamIndex];
    const AVCodecParameters* par = stream->codecpar;
    track.codec = QString::fromUtf8(avcodec_get_name(par->codec_id));
    track.profile = par->profile;
    track.width = par->width;
    track.height = par->height;
    track.sampleRate = par->sample_rate;
    track.channels = par->ch_layout.nb_channels;
    track.colorPrimaries = par->color_primaries;
    track.colorTransfer = par->color_trc;
    track.colorSpace = par->color_space;
    if (stream->start_time != AV_NOPTS_VALUE)
        track.start = stream->start_time * av_q2d(stream->time_base);
    if (stream->duration > 0)
        track.duration = stream->duration * av_q2d(stream->time_base);
    else if (format->duration > 0)
        track.duration = double(format->duration) / AV_TIME_BASE;

    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    std::unique_ptr<AVCodecContext*, void (*)(AVCodecContext**)> freeContext(&context, avcodec_free_context);
    avcodec_parameters_to_context(context, par);
    if (avcodec_open2(context, codec, nullptr) < 0)
        return track;
    const double tb = av_q2d(stream->time_base);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwrContext* swr = nullptr;
    bool failed = false;
    const auto take = [&] {
        while (avcodec_receive_frame(context, frame) >= 0) {
            if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
                DecodedTrack::Picture picture;
                picture.pts = frame->best_effort_timestamp * tb;
                picture.type = av_get_picture_type_char(frame->pict_type);
                if (frame->pict_type == AV_PICTURE_TYPE_B)
                    track.hasBFrames = true;
                if (keepPictures)
                    picture.image = part.isValid() ? toImage(frame).copy(part) : toImage(frame);
                track.pictures.push_back(std::move(picture));
            } else {
                if (!swr) {
                    swr_alloc_set_opts2(&swr, &frame->ch_layout, AV_SAMPLE_FMT_FLT, frame->sample_rate,
                                        &frame->ch_layout, AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
                    swr_init(swr);
                }
                if (track.samples.empty())
                    track.firstSampleTime = frame->best_effort_timestamp * tb;
                const size_t at = track.samples.size();
                track.samples.resize(at + size_t(frame->nb_samples) * frame->ch_layout.nb_channels);
                uint8_t* out[1] = {reinterpret_cast<uint8_t*>(track.samples.data() + at)};
                swr_convert(swr, out, frame->nb_samples, const_cast<const uint8_t**>(frame->extended_data),
                            frame->nb_samples);
            }
            av_frame_unref(frame);
        }
    };
    int read;
    while ((read = av_read_frame(format, packet)) >= 0) {
        if (packet->stream_index == streamIndex) {
            track.packets.push_back({packet->pts * tb, (packet->flags & AV_PKT_FLAG_KEY) != 0});
            if (avcodec_send_packet(context, packet) < 0)
                failed = true;
            take();
        }
        av_packet_unref(packet);
    }
    avcodec_send_packet(context, nullptr);
    take();
    track.hasBFrames = track.hasBFrames || par->video_delay > 0;
    track.readToEnd = read == AVERROR_EOF && !failed;
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    return track;
}

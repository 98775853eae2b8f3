#include "platform/ffmpeg/ffmpeg_gif_file.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
}

#include <QFile>

#include <cstring>

namespace {

// A palette per frame follows what the screen shows; without dithering flat areas and text
// stay clean and compress well.
const char* const palettes = "split[a][b];[a]palettegen=stats_mode=single[p];[b][p]paletteuse=new=1:dither=none";

} // namespace

std::unique_ptr<FfmpegGifFile> FfmpegGifFile::open(const QString& path, const GifSettings& settings)
{
    if (settings.size.width() < 1 || settings.size.height() < 1 || settings.size.width() > 65535
        || settings.size.height() > 65535 || settings.delayCentiseconds < 1)
        return nullptr;
    std::unique_ptr<FfmpegGifFile> gif(new FfmpegGifFile);
    gif->settings_ = settings;
    gif->frame_ = av_frame_alloc();
    gif->filtered_ = av_frame_alloc();
    gif->packet_ = av_packet_alloc();
    if (!gif->frame_ || !gif->filtered_ || !gif->packet_ || !gif->setUpFilters())
        return nullptr;

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
    AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
    gif->codec_ = c;
    if (!c)
        return nullptr;
    c->width = settings.size.width();
    c->height = settings.size.height();
    c->pix_fmt = AV_PIX_FMT_PAL8;
    c->time_base = AVRational{1, 100};
    if (avcodec_open2(c, codec, nullptr) < 0)
        return nullptr;

    const QByteArray file = QFile::encodeName(path);
    if (avformat_alloc_output_context2(&gif->format_, nullptr, "gif", file.constData()) < 0 || !gif->format_)
        return nullptr;
    gif->stream_ = avformat_new_stream(gif->format_, nullptr);
    if (!gif->stream_ || avcodec_parameters_from_context(gif->stream_->codecpar, c) < 0)
        return nullptr;
    gif->stream_->time_base = c->time_base;
    if (avio_open(&gif->format_->pb, file.constData(), AVIO_FLAG_WRITE) < 0)
        return nullptr;
    AVDictionary* options = nullptr;
    av_dict_set_int(&options, "loop", settings.loopCount, 0);
    // The last frame shows as long as the others, also when it is the only one.
    av_dict_set_int(&options, "final_delay", settings.delayCentiseconds, 0);
    const int header = avformat_write_header(gif->format_, &options);
    av_dict_free(&options);
    if (header < 0)
        return nullptr;
    return gif;
}

bool FfmpegGifFile::setUpFilters()
{
    graph_ = avfilter_graph_alloc();
    if (!graph_)
        return false;
    const QByteArray args = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/100:pixel_aspect=1/1")
                                .arg(settings_.size.width())
                                .arg(settings_.size.height())
                                .arg(int(AV_PIX_FMT_BGRA))
                                .toLatin1();
    if (avfilter_graph_create_filter(&source_, avfilter_get_by_name("buffer"), "in", args.constData(), nullptr, graph_)
            < 0
        || avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph_)
               < 0)
        return false;
    const AVPixelFormat formats[] = {AV_PIX_FMT_PAL8, AV_PIX_FMT_NONE};
    if (av_opt_set_int_list(sink_, "pix_fmts", formats, AV_PIX_FMT_NONE, AV_OPT_SEARCH_CHILDREN) < 0)
        return false;
    AVFilterInOut* outputs = avfilter_inout_alloc();
    AVFilterInOut* inputs = avfilter_inout_alloc();
    bool made = false;
    if (outputs && inputs) {
        outputs->name = av_strdup("in");
        outputs->filter_ctx = source_;
        inputs->name = av_strdup("out");
        inputs->filter_ctx = sink_;
        made = avfilter_graph_parse_ptr(graph_, palettes, &inputs, &outputs, nullptr) >= 0
               && avfilter_graph_config(graph_, nullptr) >= 0;
    }
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    return made;
}

FfmpegGifFile::~FfmpegGifFile()
{
    if (format_) {
        if (format_->pb)
            avio_closep(&format_->pb);
        avformat_free_context(format_);
    }
    avcodec_free_context(&codec_);
    avfilter_graph_free(&graph_);
    av_packet_free(&packet_);
    av_frame_free(&filtered_);
    av_frame_free(&frame_);
}

bool FfmpegGifFile::add(const QImage& frame)
{
    if (failed_ || finished_ || frame.size() != settings_.size)
        return false;
    const QImage bgra = frame.format() == QImage::Format_ARGB32 || frame.format() == QImage::Format_RGB32
                                || frame.format() == QImage::Format_ARGB32_Premultiplied
                            ? frame
                            : frame.convertToFormat(QImage::Format_ARGB32);
    av_frame_unref(frame_);
    frame_->format = AV_PIX_FMT_BGRA;
    frame_->width = settings_.size.width();
    frame_->height = settings_.size.height();
    int result = av_frame_get_buffer(frame_, 0);
    if (result >= 0) {
        const int row = frame_->width * 4;
        for (int y = 0; y < frame_->height; ++y) {
            auto* out = reinterpret_cast<quint32*>(frame_->data[0] + std::ptrdiff_t(y) * frame_->linesize[0]);
            const auto* in = reinterpret_cast<const quint32*>(bgra.constScanLine(y));
            if (bgra.format() == QImage::Format_ARGB32_Premultiplied || bgra.format() == QImage::Format_RGB32) {
                // A GIF has no partial transparency: every pixel is drawn opaque.
                for (int x = 0; x < frame_->width; ++x)
                    out[x] = in[x] | 0xff000000u;
            } else {
                std::memcpy(out, in, size_t(row));
            }
        }
        frame_->pts = count_ * settings_.delayCentiseconds;
        result = av_buffersrc_add_frame_flags(source_, frame_, 0);
    }
    if (result >= 0)
        result = pull();
    if (result < 0)
        failed_ = true;
    ++count_;
    return !failed_;
}

// Everything the filters have ready goes through the encoder to the file.
int FfmpegGifFile::pull()
{
    for (;;) {
        int result = av_buffersink_get_frame(sink_, filtered_);
        if (result == AVERROR(EAGAIN))
            return 0;
        if (result == AVERROR_EOF)
            return avcodec_send_frame(codec_, nullptr) < 0 ? AVERROR(EIO) : drain();
        if (result < 0)
            return result;
        result = avcodec_send_frame(codec_, filtered_);
        av_frame_unref(filtered_);
        if (result < 0 || (result = drain()) < 0)
            return result;
    }
}

int FfmpegGifFile::drain()
{
    int result;
    while ((result = avcodec_receive_packet(codec_, packet_)) >= 0) {
        packet_->duration = settings_.delayCentiseconds;
        av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        result = av_write_frame(format_, packet_);
        av_packet_unref(packet_);
        if (result < 0)
            return result;
    }
    return result == AVERROR(EAGAIN) || result == AVERROR_EOF ? 0 : result;
}

bool FfmpegGifFile::finish()
{
    if (finished_)
        return !failed_;
    finished_ = true;
    if (!failed_) {
        int result = av_buffersrc_add_frame_flags(source_, nullptr, 0);
        if (result >= 0)
            result = pull();
        if (result >= 0)
            result = av_write_trailer(format_);
        if (result >= 0) {
            avio_flush(format_->pb);
            result = format_->pb->error;
        }
        if (result < 0)
            failed_ = true;
    }
    if (avio_closep(&format_->pb) < 0)
        failed_ = true;
    return !failed_;
}

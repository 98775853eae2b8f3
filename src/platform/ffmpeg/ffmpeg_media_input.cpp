#include "platform/ffmpeg/ffmpeg_media_input.h"

#include "model/kelv_error.h"
#include "model/recording_bounds.h"
#include "platform/ffmpeg/ffmpeg_errors.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cmath>
#include <tuple>
#include <utility>
#include <vector>

namespace {

std::atomic<bool> abandonedAll{false};

int interrupted(void*)
{
    return abandonedAll.load(std::memory_order_relaxed) ? 1 : 0;
}

// Whatever a file's headers claim, no decoder allocates a picture larger than a recording
// can hold; the room beyond the bound is the decoders' row padding and macroblock rounding.
constexpr int64_t largestDecodedPicture =
    RecordingBounds::largestPicture + 80 * int64_t(RecordingBounds::largestSide) + 1024;

} // namespace

FfmpegMediaInput::~FfmpegMediaInput()
{
    avcodec_free_context(&decoder_);
    avformat_close_input(&format_);
}

std::unique_ptr<FfmpegMediaInput> FfmpegMediaInput::open(const QString& path)
{
    const QFileInfo file(path);
    const QString name = file.fileName();
    if (!file.exists())
        throw KelvError(QStringLiteral("The media file “%1” is missing.").arg(name));
    // QFileInfo follows links; a link to a regular file is read, anything else is not.
    if (!file.isFile())
        throw KelvError(QStringLiteral("The media file “%1” is not a regular file.").arg(name));
    std::unique_ptr<FfmpegMediaInput> input(new FfmpegMediaInput);
    input->name_ = name;
    const QByteArray encoded = QFile::encodeName(file.absoluteFilePath());
    // Read as a movie, through the file protocol alone: a name must never reach another
    // file, protocol or device.
    AVDictionary* options = trackFileOptions();
    input->format_ = avformat_alloc_context();
    if (!input->format_)
        throw KelvError(QStringLiteral("There is not enough memory to read “%1”.").arg(name));
    input->format_->interrupt_callback = AVIOInterruptCB{&interrupted, nullptr};
    const int opened = avformat_open_input(&input->format_, encoded.constData(), trackFileFormat(), &options);
    av_dict_free(&options);
    if (opened < 0)
        throw KelvError(QStringLiteral("The media file “%1” could not be read (%2).").arg(name, FfmpegErrors::describe(opened)));
    // Reading what the streams hold decodes a few pictures of each. A decoder refused for
    // the size forgets it; the size the file claims is kept, so a reader can refuse it too.
    const unsigned streams = input->format_->nb_streams;
    std::vector<AVDictionary*> streamOptions(streams, nullptr);
    std::vector<std::pair<int, int>> claimed(streams);
    for (unsigned i = 0; i < streams; ++i) {
        av_dict_set_int(&streamOptions[i], "max_pixels", largestDecodedPicture, 0);
        const AVCodecParameters* stream = input->format_->streams[i]->codecpar;
        claimed[i] = {stream->width, stream->height};
    }
    const int found = avformat_find_stream_info(input->format_, streamOptions.data());
    for (unsigned i = 0; i < streams; ++i) {
        av_dict_free(&streamOptions[i]);
        AVCodecParameters* stream = input->format_->streams[i]->codecpar;
        if (stream->codec_type == AVMEDIA_TYPE_VIDEO && stream->width == 0 && stream->height == 0)
            std::tie(stream->width, stream->height) = claimed[i];
    }
    if (found < 0)
        throw KelvError(QStringLiteral("The media file “%1” could not be read (%2).").arg(name, FfmpegErrors::describe(found)));
    return input;
}

const AVInputFormat* FfmpegMediaInput::trackFileFormat()
{
    return av_find_input_format("mov");
}

AVDictionary* FfmpegMediaInput::trackFileOptions()
{
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    // A movie's data references could name any file; only what the track file holds is read.
    av_dict_set(&options, "enable_drefs", "0", 0);
    return options;
}

void FfmpegMediaInput::abandonAll()
{
    abandonedAll.store(true, std::memory_order_relaxed);
}

bool FfmpegMediaInput::abandoned()
{
    return abandonedAll.load(std::memory_order_relaxed);
}

int FfmpegMediaInput::firstStream(int mediaType) const
{
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        const AVStream* stream = format_->streams[i];
        if (stream->codecpar->codec_type == mediaType && !(stream->disposition & AV_DISPOSITION_ATTACHED_PIC))
            return int(i);
    }
    return -1;
}

AVCodecContext* FfmpegMediaInput::openDecoder(int stream, int threads)
{
    const AVCodecParameters* parameters = format_->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    avcodec_free_context(&decoder_);
    if (codec)
        decoder_ = avcodec_alloc_context3(codec);
    if (decoder_) {
        decoder_->thread_count = threads;
        decoder_->max_pixels = largestDecodedPicture;
        decoder_->pkt_timebase = format_->streams[stream]->time_base;
    }
    if (!codec || !decoder_ || avcodec_parameters_to_context(decoder_, parameters) < 0
        || avcodec_open2(decoder_, codec, nullptr) < 0) {
        avcodec_free_context(&decoder_);
        throw KelvError(QStringLiteral("The media file “%1” is in a format Kelvoran cannot decode.").arg(name_));
    }
    return decoder_;
}

double FfmpegMediaInput::startOf(const AVStream& stream)
{
    if (stream.start_time == AV_NOPTS_VALUE)
        return 0;
    const double start = double(stream.start_time) * av_q2d(stream.time_base);
    return std::isfinite(start) ? start : 0;
}

double FfmpegMediaInput::durationOf(const AVStream& stream) const
{
    double duration = 0;
    if (stream.duration != AV_NOPTS_VALUE && stream.duration > 0)
        duration = double(stream.duration) * av_q2d(stream.time_base);
    else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0)
        duration = double(format_->duration) / AV_TIME_BASE - startOf(stream);
    return std::isfinite(duration) && duration > 0 ? duration : 0;
}

double FfmpegMediaInput::rotationOf(const AVStream& stream)
{
    size_t length = 0;
    const uint8_t* matrix = av_stream_get_side_data(&stream, AV_PKT_DATA_DISPLAYMATRIX, &length);
    if (!matrix || length < 9 * sizeof(int32_t))
        return 0;
    const double rotation = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    return std::isfinite(rotation) ? rotation : 0;
}

QTransform FfmpegMediaInput::orientation(double rotation, QSizeF size)
{
    if (!std::isfinite(rotation))
        return {};
    // Clockwise degrees on screen, 0 up to 360.
    double clockwise = std::fmod(-rotation, 360.0);
    if (clockwise < 0)
        clockwise += 360;
    const double w = size.width();
    const double h = size.height();
    auto near = [clockwise](double angle) { return std::abs(clockwise - angle) < 0.5; };
    // Quarter turns exactly, with the picture kept at the origin: (x, y) goes to
    // (h - y, x) for a clockwise turn.
    if (near(0) || near(360))
        return {};
    if (near(90))
        return QTransform(0, 1, -1, 0, h, 0);
    if (near(180))
        return QTransform(-1, 0, 0, -1, w, h);
    if (near(270))
        return QTransform(0, -1, 1, 0, 0, w);
    // Any other angle turns about the origin; placement reads the turned bounds.
    QTransform turn;
    turn.rotate(clockwise);
    return turn;
}

bool FfmpegMediaInput::decodeNext(AVFrame* frame, AVPacket* packet, int stream, bool& flushed)
{
    for (;;) {
        const int received = avcodec_receive_frame(decoder_, frame);
        if (received >= 0)
            return true;
        if (received != AVERROR(EAGAIN) || flushed)
            return false;
        if (const int read = av_read_frame(format_, packet); read < 0) {
            // Abandoned: what the decoder still holds is not decoded either.
            if (abandonedAll.load(std::memory_order_relaxed))
                return false;
            avcodec_send_packet(decoder_, nullptr);
            flushed = true;
            continue;
        }
        if (packet->stream_index == stream)
            avcodec_send_packet(decoder_, packet); // a damaged packet is skipped
        av_packet_unref(packet);
    }
}

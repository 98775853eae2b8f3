#include "platform/ffmpeg/ffmpeg_device_input.h"

#include "model/kelv_error.h"
#include "platform/host_clock.h"
#include "platform/sound_clock.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavdevice/avdevice.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <chrono>

namespace {

QString reason(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// The sample format that lays sound out as `format` says; nothing for layouts we do not write.
std::optional<AVSampleFormat> sampleFormatOf(const AudioStreamDescription& format)
{
    using D = AudioStreamDescription;
    if (format.formatID != D::linearPCM || (format.formatFlags & D::isBigEndian) || format.channelsPerFrame < 1
        || !(format.sampleRate > 0))
        return std::nullopt;
    if ((format.formatFlags & D::isNonInterleaved) && format.channelsPerFrame > 1)
        return std::nullopt;
    struct Layout {
        quint32 kind;
        int bits;
        AVSampleFormat sampleFormat;
    };
    static constexpr Layout layouts[] = {{D::isFloat, 32, AV_SAMPLE_FMT_FLT},
                                         {D::isFloat, 64, AV_SAMPLE_FMT_DBL},
                                         {D::isSignedInteger, 16, AV_SAMPLE_FMT_S16},
                                         {D::isSignedInteger, 32, AV_SAMPLE_FMT_S32},
                                         {0, 8, AV_SAMPLE_FMT_U8}};
    const quint32 kind =
        (format.formatFlags & D::isFloat) ? quint32(D::isFloat) : format.formatFlags & D::isSignedInteger;
    for (const Layout& layout : layouts) {
        if (layout.kind == kind && layout.bits == format.bitsPerChannel)
            return layout.sampleFormat;
    }
    return std::nullopt;
}

// When a picture read just now at host time `arrival` was captured, on the host clock. V4L2
// cameras stamp frames on the monotonic clock, other devices on the wall clock less their
// latency; the gap to the matching clock's present is the device's latency. A device whose
// times follow neither clock (a generated picture counts from 0) has none.
double capturedAt(double deviceTime, double arrival)
{
    constexpr double plausible = 5.0; // seconds a sample may wait in a device at most
    const double wall = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (const double now : {arrival, wall}) {
        const double latency = now - deviceTime;
        if (latency > -0.05 && latency < plausible)
            return arrival - std::max(latency, 0.0);
    }
    return arrival;
}

} // namespace

void registerFfmpegDevices()
{
    static const bool registered = [] {
        avdevice_register_all();
        return true;
    }();
    (void)registered;
}

struct FfmpegDeviceInput::Codec {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    AVRational timeBase{1, 1};
    std::optional<AudioStreamDescription> sound; // what sound is converted to; absent for pictures
    std::optional<SoundClock> clock;             // the host times of sound blocks

    ~Codec()
    {
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
    }
};

FfmpegDeviceInput::FfmpegDeviceInput(FfmpegDeviceAddress address, QString title, QSize size,
                                     std::optional<AudioStreamDescription> format)
    : address_(std::move(address)), title_(std::move(title)), size_(size), format_(std::move(format)),
      codec_(std::make_unique<Codec>())
{
}

FfmpegDeviceInput::~FfmpegDeviceInput()
{
    stop();
}

std::unique_ptr<FfmpegDeviceInput> FfmpegDeviceInput::openCamera(const FfmpegDeviceAddress& address,
                                                                 const QString& title, QSize size)
{
    std::unique_ptr<FfmpegDeviceInput> input(new FfmpegDeviceInput(address, title, size, std::nullopt));
    input->open(*input->codec_);
    return input;
}

std::unique_ptr<FfmpegDeviceInput> FfmpegDeviceInput::openMicrophone(const FfmpegDeviceAddress& address,
                                                                     const QString& title,
                                                                     const AudioStreamDescription& format)
{
    std::unique_ptr<FfmpegDeviceInput> input(new FfmpegDeviceInput(address, title, {}, format));
    input->open(*input->codec_);
    return input;
}

void FfmpegDeviceInput::open(Codec& c)
{
    const FfmpegDeviceAddress& address = address_;
    const QString& title = title_;
    const QSize size = size_;
    const std::optional<AudioStreamDescription>& sound = format_;
    const std::optional<AVSampleFormat> sampleFormat = sound ? sampleFormatOf(*sound) : std::nullopt;
    registerFfmpegDevices();
    const AVInputFormat* inputFormat = av_find_input_format(address.format.toUtf8().constData());
    if (!inputFormat)
        throw KelvError(
            QStringLiteral("“%1” could not be opened: this system cannot read %2 devices.").arg(title, address.format));

    c.format = avformat_alloc_context();
    c.format->interrupt_callback = {[](void* flag) { return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0; },
                                    &stopping_};
    // A stuck device must not hold up stop(): reads return at once when nothing is ready.
    c.format->flags |= AVFMT_FLAG_NONBLOCK;
    AVDictionary* options = nullptr;
    // Formats that take no size (a generated picture) leave the option unused.
    if (!sound && size.isValid() && !size.isEmpty()) {
        const QByteArray videoSize = QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toUtf8();
        av_dict_set(&options, "video_size", videoSize.constData(), 0);
    }
    if (sound) {
        // The sound server converts for us where it can. Its default 50 ms fragments keep
        // the level live; asking for smaller ones makes it hand out blocks too big to read.
        av_dict_set_int(&options, "sample_rate", static_cast<int64_t>(sound->sampleRate), 0);
        av_dict_set_int(&options, "channels", sound->channelsPerFrame, 0);
    }
    const int opened = avformat_open_input(&c.format, address.url.toUtf8().constData(), inputFormat, &options);
    av_dict_free(&options);
    if (opened < 0) // avformat_open_input frees the context on failure
        throw KelvError(QStringLiteral("“%1” could not be opened: %2.").arg(title, reason(opened)));

    const AVMediaType kind = sound ? AVMEDIA_TYPE_AUDIO : AVMEDIA_TYPE_VIDEO;
    c.stream = av_find_best_stream(c.format, kind, -1, -1, nullptr, 0);
    if (c.stream < 0)
        throw DeviceCapture::Refused(DeviceCapture::Refused::input);
    const AVStream* stream = c.format->streams[c.stream];
    c.timeBase = stream->time_base;
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        throw DeviceCapture::Refused(DeviceCapture::Refused::input);
    c.decoder = avcodec_alloc_context3(decoder);
    if (avcodec_parameters_to_context(c.decoder, stream->codecpar) < 0 || avcodec_open2(c.decoder, decoder, nullptr) < 0)
        throw DeviceCapture::Refused(DeviceCapture::Refused::input);

    if (sound) {
        if (!sampleFormat)
            throw DeviceCapture::Refused(DeviceCapture::Refused::output);
        AVChannelLayout in{}, out{};
        if (c.decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || c.decoder->ch_layout.nb_channels < 1)
            av_channel_layout_default(&in, std::max(1, c.decoder->ch_layout.nb_channels));
        else
            av_channel_layout_copy(&in, &c.decoder->ch_layout);
        av_channel_layout_default(&out, sound->channelsPerFrame);
        const int made = swr_alloc_set_opts2(&c.resampler, &out, *sampleFormat, static_cast<int>(sound->sampleRate),
                                             &in, c.decoder->sample_fmt, c.decoder->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (made < 0 || swr_init(c.resampler) < 0)
            throw DeviceCapture::Refused(DeviceCapture::Refused::output);
        c.sound = sound;
        c.clock.emplace(double(sound->sampleRate));
    }
    c.packet = av_packet_alloc();
    c.frame = av_frame_alloc();
}

void FfmpegDeviceInput::start(SampleHandler handler)
{
    if (reader_.joinable())
        return;
    stopping_ = false;
    reader_ = std::thread([this, handler = std::move(handler)] { readLoop(handler); });
}

void FfmpegDeviceInput::stop()
{
    stopping_ = true;
    if (reader_.joinable())
        reader_.join();
}

void FfmpegDeviceInput::readLoop(const SampleHandler& handler)
{
    while (!stopping_) {
        Codec& c = *codec_;
        const int read = av_read_frame(c.format, c.packet);
        if (read == AVERROR(EAGAIN)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (read < 0) {
            // A camera unplugged or a source that ended goes quiet; sound waits for its server.
            if (!format_ || !reopen())
                return;
            continue;
        }
        if (c.packet->stream_index == c.stream && avcodec_send_packet(c.decoder, c.packet) >= 0)
            deliver(handler);
        av_packet_unref(c.packet);
    }
}

bool FfmpegDeviceInput::reopen()
{
    codec_ = std::make_unique<Codec>(); // the old connection is closed first
    while (!stopping_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        auto fresh = std::make_unique<Codec>();
        try {
            open(*fresh);
        } catch (...) {
            continue; // not back yet
        }
        codec_ = std::move(fresh);
        return true;
    }
    return false;
}

void FfmpegDeviceInput::deliver(const SampleHandler& handler)
{
    Codec& c = *codec_;
    while (!stopping_ && avcodec_receive_frame(c.decoder, c.frame) >= 0) {
        const AVFrame& f = *c.frame;
        const int64_t pts = f.best_effort_timestamp != AV_NOPTS_VALUE ? f.best_effort_timestamp : f.pts;
        const double time = pts == AV_NOPTS_VALUE ? 0.0 : pts * av_q2d(c.timeBase);
        if (!c.sound) {
            const double host = pts == AV_NOPTS_VALUE ? hostTime() : capturedAt(time, hostTime());
            VideoSample sample{time, {}, host};
            c.scaler = sws_getCachedContext(c.scaler, f.width, f.height, static_cast<AVPixelFormat>(f.format), f.width,
                                            f.height, AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (c.scaler) {
                // RGB32 is native-endian ARGB, which is how QImage stores Format_RGB32.
                QImage image(f.width, f.height, QImage::Format_RGB32);
                uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
                const int strides[4] = {static_cast<int>(image.bytesPerLine()), 0, 0, 0};
                if (sws_scale(c.scaler, f.data, f.linesize, 0, f.height, planes, strides) == f.height)
                    sample.image = std::move(image);
            }
            handler(std::move(sample));
        } else {
            const AudioStreamDescription& out = *c.sound;
            const int bytesPerFrame = out.channelsPerFrame * out.bitsPerChannel / 8;
            const int room = swr_get_out_samples(c.resampler, f.nb_samples);
            QByteArray bytes(qsizetype(std::max(room, 0)) * bytesPerFrame, Qt::Uninitialized);
            uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(bytes.data())};
            const int made =
                swr_convert(c.resampler, planes, room, const_cast<const uint8_t**>(f.extended_data), f.nb_samples);
            if (made > 0) {
                bytes.truncate(qsizetype(made) * bytesPerFrame);
                // The server's block times drift while its latency estimate settles; the
                // frame count does not.
                const double host = c.clock->blockStart(hostTime(), made);
                handler(AudioSample{time, out, std::move(bytes), host});
            }
        }
        av_frame_unref(c.frame);
    }
}

#include "platform/ffmpeg/ffmpeg_track_salvager.h"

#include "model/kelv_error.h"
#include "platform/ffmpeg/ffmpeg_errors.h"
#include "platform/ffmpeg/ffmpeg_media_input.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString fileName(const QString& path)
{
    return QFileInfo(path).fileName();
}

struct InputCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct OutputCloser {
    void operator()(AVFormatContext* context) const
    {
        if (context->pb)
            avio_closep(&context->pb);
        avformat_free_context(context);
    }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
using Input = std::unique_ptr<AVFormatContext, InputCloser>;
using Output = std::unique_ptr<AVFormatContext, OutputCloser>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

quint64 bigEndian(const unsigned char* bytes, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Where the readable part of a file ends. A fragmented file (one with movie fragments) ends
// after the media data of its last fragment whose boxes were written in full: a writer
// that was stopped leaves a fragment whose sample table promises more bytes than follow.
// Any other file is taken whole; its demuxer marks a cut-off last packet as corrupt.
qint64 completeFragmentsEnd(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const qint64 size = file.size();
    qint64 position = 0;
    qint64 fragmentsEnd = 0;
    bool fragmented = false;
    bool afterFragmentHeader = false;
    while (position + 8 <= size) {
        unsigned char header[16];
        if (!file.seek(position) || file.read(reinterpret_cast<char*>(header), 8) != 8)
            break;
        qint64 boxSize = qint64(bigEndian(header, 4));
        qint64 headerSize = 8;
        if (boxSize == 1) {
            if (file.read(reinterpret_cast<char*>(header) + 8, 8) != 8)
                break;
            boxSize = qint64(bigEndian(header + 8, 8));
            headerSize = 16;
        } else if (boxSize == 0) {
            boxSize = size - position; // the last box runs to the end of the file
        }
        if (boxSize < headerSize || boxSize > size - position)
            break;
        const QByteArray type(reinterpret_cast<const char*>(header) + 4, 4);
        if (type == "moof") {
            fragmented = true;
            afterFragmentHeader = true;
        } else if (type == "mdat" && afterFragmentHeader) {
            fragmentsEnd = position + boxSize;
            afterFragmentHeader = false;
        }
        position += boxSize;
    }
    return fragmented ? fragmentsEnd : size;
}

bool wanted(const AVStream* stream, TrackSalvager::Container container)
{
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
        return false;
    const AVMediaType type = stream->codecpar->codec_type;
    if (type == AVMEDIA_TYPE_AUDIO)
        return true;
    return type == AVMEDIA_TYPE_VIDEO && container == TrackSalvager::Container::movie;
}

// One frame of the stream in its own time base, for a last packet that states no length.
int64_t nominalDuration(const AVStream* stream)
{
    const AVCodecParameters* codec = stream->codecpar;
    if (codec->codec_type == AVMEDIA_TYPE_AUDIO && codec->frame_size > 0 && codec->sample_rate > 0)
        return av_rescale_q(codec->frame_size, AVRational{1, codec->sample_rate}, stream->time_base);
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        return av_rescale_q(1, av_inv_q(rate), stream->time_base);
    return 0;
}

// A program that is quitting reads no more: a salvage stops rather than hold up the exit.
int quitting(void*)
{
    return FfmpegMediaInput::abandoned() ? 1 : 0;
}

// Removes the half-made file unless it was finished.
class TemporaryFile {
public:
    explicit TemporaryFile(QString path) : path_(std::move(path)) {}
    ~TemporaryFile()
    {
        if (!kept_)
            QFile::remove(path_);
    }
    const QString& path() const { return path_; }
    void keep() { kept_ = true; }

private:
    QString path_;
    bool kept_ = false;
};

} // namespace

double FfmpegTrackSalvager::copyPlayable(const QString& source, const QString& target, Container container)
{
    const QString name = fileName(source);
    const qint64 readableEnd = completeFragmentsEnd(source);

    // Opened as the readers open a track, so a playlist under a track's name reads nothing.
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened)
        throw KelvError(QStringLiteral("There is not enough memory to read “%1”.").arg(name));
    opened->interrupt_callback = AVIOInterruptCB{&quitting, nullptr};
    AVDictionary* options = FfmpegMediaInput::trackFileOptions();
    const int openCode = avformat_open_input(&opened, QFile::encodeName(source).constData(),
                                             FfmpegMediaInput::trackFileFormat(), &options);
    av_dict_free(&options);
    if (openCode < 0)
        throw KelvError(QStringLiteral("“%1” could not be read.").arg(name));
    const Input input(opened);
    // Keeps a cut-off packet from the stream probe as well as from the copy.
    input->flags |= AVFMT_FLAG_DISCARD_CORRUPT;
    if (avformat_find_stream_info(input.get(), nullptr) < 0)
        throw KelvError(QStringLiteral("“%1” could not be read.").arg(name));

    // Hidden until it is complete; the muxer wants to see the target's extension.
    const QFileInfo targetInfo(target);
    TemporaryFile partial(
        targetInfo.absoluteDir().filePath(QLatin1Char('.') + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()
                                          + QLatin1Char('.') + targetInfo.suffix()));
    const QString targetName = fileName(target);
    auto writeFailure = [&](int code) {
        return KelvError(QStringLiteral("“%1” could not be written (%2).").arg(targetName, FfmpegErrors::describe(code)));
    };

    AVFormatContext* allocated = nullptr;
    const char* format = container == Container::movie ? "mov" : "ipod";
    if (const int code = avformat_alloc_output_context2(&allocated, nullptr, format, nullptr); code < 0)
        throw writeFailure(code);
    const Output output(allocated);

    // Where each input stream goes in the new file; -1 for streams that are left out.
    std::vector<int> mapping(input->nb_streams, -1);
    std::vector<int64_t> ends(input->nb_streams, AV_NOPTS_VALUE);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        const AVStream* in = input->streams[i];
        if (!wanted(in, container))
            continue;
        AVStream* out = avformat_new_stream(output.get(), nullptr);
        if (!out)
            throw writeFailure(AVERROR(ENOMEM));
        if (const int code = avcodec_parameters_copy(out->codecpar, in->codecpar); code < 0)
            throw writeFailure(code);
        out->codecpar->codec_tag = 0;
        out->time_base = in->time_base;
        mapping[i] = out->index;
    }
    if (output->nb_streams == 0)
        throw KelvError(QStringLiteral("“%1” holds no track that can be copied.").arg(name));

    if (const int code = avio_open(&output->pb, QFile::encodeName(partial.path()).constData(), AVIO_FLAG_WRITE); code < 0)
        throw writeFailure(code);
    if (const int code = avformat_write_header(output.get(), nullptr); code < 0)
        throw writeFailure(code);

    // Each stream's packet waits for the next one, which tells how long it lasts when the
    // file does not say: a movie muxer given no duration ends the track a frame early.
    std::vector<Packet> pending;
    std::vector<bool> waits(input->nb_streams, false);
    std::vector<int64_t> lastDuration(input->nb_streams, 0);
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        pending.emplace_back(av_packet_alloc());
        if (!pending.back())
            throw writeFailure(AVERROR(ENOMEM));
    }
    qint64 written = 0;
    auto write = [&](int from) {
        AVPacket* packet = pending[from].get();
        if (packet->duration <= 0)
            packet->duration = lastDuration[from] > 0 ? lastDuration[from] : nominalDuration(input->streams[from]);
        else
            lastDuration[from] = packet->duration;
        if (packet->pts != AV_NOPTS_VALUE) {
            const int64_t end = packet->pts + std::max<int64_t>(packet->duration, 0);
            if (ends[from] == AV_NOPTS_VALUE || end > ends[from])
                ends[from] = end;
        }
        AVStream* out = output->streams[mapping[from]];
        av_packet_rescale_ts(packet, input->streams[from]->time_base, out->time_base);
        packet->stream_index = out->index;
        packet->pos = -1;
        if (const int code = av_interleaved_write_frame(output.get(), packet); code < 0)
            throw writeFailure(code);
        ++written;
    };

    const Packet packet(av_packet_alloc());
    if (!packet)
        throw writeFailure(AVERROR(ENOMEM));
    // A read error can only come from the cut-off end of the file: what came before stays.
    int read = 0;
    while ((read = av_read_frame(input.get(), packet.get())) >= 0) {
        const int from = packet->stream_index;
        const bool complete =
            !(packet->flags & AV_PKT_FLAG_CORRUPT) && (packet->pos < 0 || packet->pos + packet->size <= readableEnd);
        if (from < 0 || from >= int(mapping.size()) || mapping[from] < 0 || !complete) {
            av_packet_unref(packet.get());
            continue;
        }
        AVPacket* waiting = pending[from].get();
        if (waits[from]) {
            if (waiting->duration <= 0 && waiting->dts != AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE
                && packet->dts > waiting->dts)
                waiting->duration = packet->dts - waiting->dts;
            write(from);
        }
        av_packet_move_ref(waiting, packet.get());
        waits[from] = true;
    }
    // Unless the program is quitting: then the file may go on, and a copy of the part read so
    // far would pass for all of it.
    if (read == AVERROR_EXIT || FfmpegMediaInput::abandoned())
        throw KelvError(QStringLiteral("“%1” could not be read.").arg(name));
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (waits[i])
            write(int(i));
    }
    if (written == 0)
        throw KelvError(QStringLiteral("“%1” holds no complete media packet.").arg(name));
    if (const int code = av_write_trailer(output.get()); code < 0)
        throw writeFailure(code);
    if (const int code = avio_closep(&output->pb); code < 0)
        throw writeFailure(code);
    if (!QFile::rename(partial.path(), target))
        throw KelvError(QStringLiteral("“%1” could not be written.").arg(targetName));
    partial.keep();

    // Exact for the usual time bases, so a 5-tick track at 1/100 s reads 0.05.
    double seconds = 0;
    for (unsigned i = 0; i < input->nb_streams; ++i) {
        if (ends[i] == AV_NOPTS_VALUE)
            continue;
        const AVRational base = input->streams[i]->time_base;
        seconds = std::max(seconds, double(ends[i]) * base.num / base.den);
    }
    return seconds;
}

#include "support/test_clips.h"

#include "capture/track_writer.h"
#include "platform/media_sample.h"

#include <QPainter>

#include <chrono>
#include <thread>

#include <cmath>
#include <cstring>
#include <numbers>

namespace TestClips {

namespace {

// Hands a sample to the writer only once its encoder has room: the recorder skips frames
// while the encoder is busy, which a clip must not.
class PacedFile final : public TrackFile {
public:
    explicit PacedFile(std::unique_ptr<TrackFile> inner) : inner_(std::move(inner)) {}
    void setMovieFragmentInterval(double seconds) override { inner_->setMovieFragmentInterval(seconds); }
    bool addInput(const TrackSettings& settings) override { return inner_->addInput(settings); }
    bool startWriting(double sessionStart) override { return inner_->startWriting(sessionStart); }
    Status status() const override { return inner_->status(); }
    std::optional<QString> error() const override { return inner_->error(); }
    bool isReadyForMoreMediaData() const override
    {
        while (!inner_->isReadyForMoreMediaData() && inner_->status() == Status::writing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return inner_->isReadyForMoreMediaData();
    }
    bool append(const MediaSample& sample) override
    {
        isReadyForMoreMediaData();
        return inner_->append(sample);
    }
    void endSession(double time) override { inner_->endSession(time); }
    void markAsFinished() override { inner_->markAsFinished(); }
    void finishWriting() override { inner_->finishWriting(); }

private:
    std::unique_ptr<TrackFile> inner_;
};

class PacedFiles final : public TrackFiles {
public:
    explicit PacedFiles(TrackFiles& inner) : inner_(inner) {}
    std::unique_ptr<TrackFile> create(const QString& path, TrackFileType type) override
    {
        return std::make_unique<PacedFile>(inner_.create(path, type));
    }

private:
    TrackFiles& inner_;
};

QRect blockRect(QSize size, int bit)
{
    const int width = size.width() / indexBits;
    return {bit * width, 0, width, size.height() / 3};
}

} // namespace

QRect patchRect(QSize size)
{
    const int margin = std::max(4, size.height() / 20);
    return QRect(0, size.height() / 2, size.width() / 2, size.height() / 2).adjusted(margin, margin, -margin, -margin);
}

QImage indexFrame(QSize size, int index)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    for (int bit = 0; bit < indexBits; ++bit)
        painter.fillRect(blockRect(size, bit), (index >> bit) & 1 ? Qt::white : Qt::black);
    painter.fillRect(patchRect(size), patchColor);
    return image;
}

int readIndex(const QImage& frame)
{
    int index = 0;
    for (int bit = 0; bit < indexBits; ++bit) {
        const QRect block = blockRect(frame.size(), bit);
        const int level = qGray(frame.pixel(block.center()));
        if (level > 48 && level < 208)
            return -1;
        if (level >= 208)
            index |= 1 << bit;
    }
    return index;
}

bool writeVideo(const QString& path, const VideoClip& clip, TrackFiles& files)
{
    return writeVideo(path, clip, QImage(), files);
}

bool writeVideo(const QString& path, const VideoClip& clip, const QImage& picture, TrackFiles& files)
{
    PacedFiles paced(files);
    TrackWriter writer(path, true, paced);
    for (int i = 0; i < clip.frames; ++i)
        writer.append(MediaSample::video(picture.isNull() ? indexFrame(clip.size, i) : picture,
                                         clip.start + i / clip.rate));
    return writer.finishAndWait(clip.start + clip.frames / clip.rate);
}

bool writeAudio(const QString& path, const AudioClip& clip, TrackFiles& files)
{
    const AudioFormat format{clip.sampleRate, clip.channels, AudioFormat::SampleType::float32};
    const qint64 total = std::llround(clip.duration * clip.sampleRate);
    constexpr qint64 chunk = 4800;
    PacedFiles paced(files);
    TrackWriter writer(path, false, paced);
    for (qint64 first = 0; first < total; first += chunk) {
        const qint64 count = std::min(chunk, total - first);
        QByteArray pcm(int(count * format.bytesPerFrame()), '\0');
        auto* samples = reinterpret_cast<float*>(pcm.data());
        for (qint64 i = 0; i < count; ++i) {
            const double t = double(first + i) / clip.sampleRate;
            float value = 0;
            for (const Sound& sound : clip.sounds) {
                if (t < sound.from || t >= sound.to)
                    continue;
                const double phase = std::sin(2 * std::numbers::pi * sound.frequency * (t - sound.from));
                value = float(sound.square ? (phase >= 0 ? sound.amplitude : -sound.amplitude) : sound.amplitude * phase);
            }
            for (int c = 0; c < clip.channels; ++c)
                samples[i * clip.channels + c] = value;
        }
        writer.append(MediaSample::audio(format, pcm, double(first) / clip.sampleRate));
    }
    return writer.finishAndWait(clip.duration);
}

bool writeAudio(const QString& path, const std::vector<float>& samples, int sampleRate, TrackFiles& files)
{
    const AudioFormat format{sampleRate, 1, AudioFormat::SampleType::float32};
    constexpr size_t chunk = 4800;
    PacedFiles paced(files);
    TrackWriter writer(path, false, paced);
    for (size_t first = 0; first < samples.size(); first += chunk) {
        const size_t count = std::min(chunk, samples.size() - first);
        QByteArray pcm(reinterpret_cast<const char*>(samples.data() + first), qsizetype(count * sizeof(float)));
        writer.append(MediaSample::audio(format, pcm, double(first) / sampleRate));
    }
    return writer.finishAndWait(double(samples.size()) / sampleRate);
}

} // namespace TestClips

#include <QFile>
#include <QProcess>

#include <zlib.h>

namespace TestClips {

bool quarterTurnedCopy(const QString& from, const QString& to, bool clockwise)
{
    // The muxer's rotate tag counts counter-clockwise, as libavutil reads the matrix.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", from, "-c", "copy", "-metadata:s:v:0",
                                            clockwise ? "rotate=270" : "rotate=90", to});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

namespace {

void putBig(QByteArray& bytes, qsizetype at, quint32 value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char((value >> (8 * (width - 1 - i))) & 0xff);
}

} // namespace

bool movieClaiming(const QString& path, QSize size)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-f", "lavfi", "-i", "color=c=gray:size=16x16", "-frames:v",
                                            "1", "-c:v", "png", "-f", "mov", path});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const qsizetype stsd = bytes.indexOf("stsd");
    const qsizetype tkhd = bytes.indexOf("tkhd");
    const qsizetype ihdr = bytes.indexOf("IHDR");
    if (stsd < 0 || tkhd < 0 || ihdr < 0 || bytes.mid(stsd + 16, 4) != "png ")
        return false;
    // The visual sample entry after the box's version and count: its size and type, six
    // reserved bytes, the data reference, sixteen bytes of codec details, then the size.
    putBig(bytes, stsd + 12 + 32, quint32(size.width()), 2);
    putBig(bytes, stsd + 12 + 34, quint32(size.height()), 2);
    // The track header's size, in 16.16 fixed point, after its matrix.
    const qsizetype fixed = tkhd + 4 + (bytes[tkhd + 4] == 1 ? 88 : 76);
    putBig(bytes, fixed, quint32(size.width()) << 16, 4);
    putBig(bytes, fixed + 4, quint32(size.height()) << 16, 4);
    // The picture's header and its checksum over the type and the data.
    putBig(bytes, ihdr + 4, quint32(size.width()), 4);
    putBig(bytes, ihdr + 8, quint32(size.height()), 4);
    putBig(bytes, ihdr + 17, quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + ihdr), 17)), 4);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

} // namespace TestClips

#pragma once

#include <QSizeF>
#include <QString>
#include <QTransform>

#include <memory>

struct AVCodecContext;
struct AVDictionary;
struct AVFormatContext;
struct AVFrame;
struct AVInputFormat;
struct AVPacket;
struct AVStream;

// One recorded media file opened with libavformat for reading, and the decoder of one of
// its streams. Shared by the probe and the readers, so all three open files alike.
class FfmpegMediaInput {
public:
    ~FfmpegMediaInput();
    FfmpegMediaInput(const FfmpegMediaInput&) = delete;
    FfmpegMediaInput& operator=(const FfmpegMediaInput&) = delete;

    // Opens `path` and reads what its streams hold. Only a regular file is opened, so a pipe
    // under a track's name fails instead of blocking. Throws KelvError.
    static std::unique_ptr<FfmpegMediaInput> open(const QString& path);
    // How every track file is opened: as a QuickTime or MPEG-4 file whatever its content
    // says, so no playlist, manifest or list can make the reader open other files, and with
    // the file protocol alone. The options are the caller's to free.
    static const AVInputFormat* trackFileFormat();
    static AVDictionary* trackFileOptions();
    // From now on every input of the process reads nothing more: a program that is quitting
    // does not wait for previews, thumbnails, exports or salvages to read what it will never
    // show or keep.
    static void abandonAll();
    static bool abandoned();

    AVFormatContext* format() const { return format_; }
    // The first stream of the type (AVMEDIA_TYPE_VIDEO or _AUDIO) that is not a cover
    // picture; -1 when there is none.
    int firstStream(int mediaType) const;
    // A decoder opened for `stream`; throws KelvError when the codec cannot be decoded.
    AVCodecContext* openDecoder(int stream, int threads);
    AVCodecContext* decoder() const { return decoder_; }
    // The decoder's next frame of `stream` into `frame`, reading packets as it asks for them;
    // false once nothing more comes out. At the end of the file, or where it is cut short, the
    // decoder is told so (`flushed`, the caller's state) and gives up what it still holds.
    bool decodeNext(AVFrame* frame, AVPacket* packet, int stream, bool& flushed);
    const QString& name() const { return name_; }

    // Where the stream's material starts and how long it lasts, seconds.
    static double startOf(const AVStream& stream);
    double durationOf(const AVStream& stream) const;
    // The stream's display rotation as libavutil reads it from the display matrix; 0 without.
    static double rotationOf(const AVStream& stream);
    // The transform that turns the stream's stored pictures upright.
    static QTransform orientationOf(const AVStream& stream, QSizeF size) { return orientation(rotationOf(stream), size); }
    // The same from a rotation in degrees as libavutil reads it (counter-clockwise, so a
    // clockwise quarter turn on screen is -90) and the stored size.
    static QTransform orientation(double rotation, QSizeF size);

private:
    FfmpegMediaInput() = default;

    QString name_;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
};

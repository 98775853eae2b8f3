#pragma once

#include "platform/yuv_picture.h"

#include <QByteArray>
#include <QImage>

#include <limits>
#include <optional>

// The layout of an audio sample's PCM: interleaved frames of `channels` values each.
struct AudioFormat {
    enum class SampleType { float32, int16, int32 };

    int sampleRate = 0;
    int channels = 0;
    SampleType sampleType = SampleType::float32;

    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;

    // A rate and a channel count that an encoder can work with.
    bool isUsable() const { return sampleRate > 0 && sampleRate <= 384000 && channels > 0 && channels <= 16; }
    int bytesPerFrame() const;
};

// When a sample is presented and for how long, in seconds of its clock. The duration is
// NaN when unknown; a sample without a decode time has none.
struct SampleTiming {
    double presentationTime = 0;
    double duration = std::numeric_limits<double>::quiet_NaN();
    std::optional<double> decodeTime;
};

// One captured sample: a video frame, or a run of audio frames. Pixels and PCM are shared
// between copies, so a sample is cheap to copy and re-time.
struct MediaSample {
    SampleTiming timing;
    // False while a device is still filling the sample in; such a sample is not written.
    bool dataReady = true;
    // A video frame: BGRA in memory (ARGB32, ARGB32 premultiplied or RGB32). Null for audio.
    QImage image;
    // A video frame still as it was decoded, in place of `image`; only movie exports take one.
    YuvPicture picture;
    // An audio run: its format (absent for video, or when the device gave none) and its frames.
    std::optional<AudioFormat> audioFormat;
    QByteArray pcm;

    static MediaSample video(QImage image, double presentationTime,
                             double duration = std::numeric_limits<double>::quiet_NaN());
    static MediaSample video(YuvPicture picture, double presentationTime);
    static MediaSample audio(AudioFormat format, QByteArray pcm, double presentationTime);

    bool isVideo() const { return !image.isNull() || !picture.isNull(); }

    // Whole frames in `pcm`; 0 without a usable format.
    qint64 audioFrameCount() const;
};

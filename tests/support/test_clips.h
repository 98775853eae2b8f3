#pragma once

// Recordings written the way the recorder writes them (its TrackWriter over the track files
// given), from pictures and sounds whose content the tests can read back: every frame
// carries its index as a row of black and white blocks and a patch of a known colour;
// audio is silence with tones or square waves where asked.

#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <vector>

class TrackFiles;

namespace TestClips {

inline constexpr int indexBits = 12;
inline const QColor patchColor(200, 80, 40);

// A frame showing `index` (below 4096) and the colour patch.
QImage indexFrame(QSize size, int index);
// The index a decoded frame shows; -1 when the blocks cannot be told apart.
int readIndex(const QImage& frame);
// The patch: the lower-left quarter of the frame, less a margin.
QRect patchRect(QSize size);

struct VideoClip {
    QSize size{320, 180};
    int frames = 60;
    double rate = 30;
    double start = 0; // presentation time of frame 0 on the recording's clock
};

// A stretch of sound in an audio clip; silence elsewhere.
struct Sound {
    double from = 0;
    double to = 0;
    double amplitude = 0.5; // the peak; a square wave of amplitude a has root mean square a
    bool square = false;
    double frequency = 440;
};

struct AudioClip {
    double duration = 2;
    int sampleRate = 48000;
    int channels = 1;
    QList<Sound> sounds;
};

// Write the track file at `path` through the recorder's writer; false when it failed. The
// writer is given each sample once the encoder has room, so none is skipped however fast
// the clip is made.
bool writeVideo(const QString& path, const VideoClip& clip, TrackFiles& files);
// The same with `picture` in every frame in place of the index.
bool writeVideo(const QString& path, const VideoClip& clip, const QImage& picture, TrackFiles& files);
bool writeAudio(const QString& path, const AudioClip& clip, TrackFiles& files);
// The same for given mono samples at `sampleRate`, such as recorded speech.
bool writeAudio(const QString& path, const std::vector<float>& samples, int sampleRate, TrackFiles& files);

} // namespace TestClips

namespace TestClips {

// A copy of the movie at `from` whose display matrix turns it a quarter: clockwise when
// `clockwise` holds, else counter-clockwise. Written by the ffmpeg program without
// re-encoding. False when it failed.
bool quarterTurnedCopy(const QString& from, const QString& to, bool clockwise);

// A one-frame movie whose headers claim a picture of `size` while it holds a few hundred
// bytes: a small PNG frame written by the ffmpeg program, its sample description, track
// header and picture header rewritten. What a hostile recording shows a reader first, made
// at once where a real one of that size takes minutes and gigabytes. False when it failed.
bool movieClaiming(const QString& path, QSize size);

} // namespace TestClips

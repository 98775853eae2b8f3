#pragma once

#include "platform/media_sample.h"
#include "platform/task.h"
#include "platform/track_file.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

// Writes one track file of a recording: `screen.mov` or `camera.mov` (video), or
// `microphone.m4a` or `system.m4a` (audio). Lazy: the file and its encoder are made from
// the first usable sample, so the file takes the size, rate and channels the source really
// delivers, and a track that gets no usable sample leaves no file at all.
//
// Calling order: append for every sample in presentation order, then finish once. Not for
// simultaneous use; the recorder calls it from its capture queue, and finishes it once that
// queue takes no more samples.
class TrackWriter {
public:
    // Frames at the end of a recording are repeated when the last one is older than this.
    static constexpr double repeatAfter = 0.05;
    // Skipped frames are reported above this share of a video track's frames.
    static constexpr double dropWarningShare = 0.02;
    // Sound that stops arriving for longer than this leaves a gap that is reported.
    static constexpr double soundGapAfter = 1.0;

    // `frameSlot`: seconds per frame slot of a video track whose every slot gets a frame (a
    // late frame's slots are filled with the one before it); 0 keeps the frames' own times.
    TrackWriter(QString url, bool video, TrackFiles& files, double frameSlot = 0);
    ~TrackWriter();

    const QString& url() const { return url_; }
    bool video() const { return video_; }
    // Presentation time of the first sample written, seconds; the file's time zero.
    std::optional<double> first() const { return first_; }
    // Samples written so far.
    std::int64_t frames() const { return frames_; }
    // Video frames skipped because the encoder was still busy with earlier ones.
    std::int64_t dropped() const { return dropped_; }
    const std::optional<AudioFormat>& audioFormat() const { return audioFormat_; }

    // Writes a sample whose times are on the recording's timeline, or drops it when its data
    // is not ready or it carries no format. Throws KelvError; the writer is then as before.
    void append(const MediaSample& sample);

    // Ends the track at `end` (seconds on the recording's timeline) and completes the file.
    // False when the track never got a usable sample (then there is no file). Throws KelvError.
    Task<bool> finish(double end);
    // The same, waiting on the calling thread.
    bool finishAndWait(double end);

    // A sentence for the recording's warnings when more than 2 % of the video frames were
    // skipped; nothing otherwise.
    std::optional<QString> dropWarning() const;
    // Seconds of an audio track during which no sound arrived (in gaps longer than
    // `soundGapAfter`), counted up to the end given to finish.
    double soundGapSeconds() const { return soundGaps_; }
    // A sentence for the recording's warnings when an audio track has such gaps.
    std::optional<QString> soundGapWarning() const;

    // The average bit rate of a video track: 5 bits per pixel and second, at least 3 Mbit/s.
    static std::int64_t videoBitRate(int width, int height);

private:
    void create(const MediaSample& sample);
    bool beginFinish(double end);
    bool endFinish();

    const QString url_;
    const bool video_;
    TrackFiles& files_;
    const double frameSlot_;
    std::unique_ptr<TrackFile> file_;
    std::optional<MediaSample> last_;
    std::optional<AudioFormat> audioFormat_;
    std::optional<double> first_;
    std::int64_t frames_ = 0;
    std::int64_t dropped_ = 0;
    std::optional<double> soundEnd_; // where the last audio sample written ends
    double soundGaps_ = 0;
};

// A copy of `sample` presented `offset` seconds earlier (later when negative); its decode
// time moves too when it has one, its duration stays. Throws KelvError when the offset is
// not a number of seconds.
MediaSample retime(const MediaSample& sample, double offset);

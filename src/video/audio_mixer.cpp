#include "video/audio_mixer.h"

#include "platform/audio_track_reader.h"
#include "platform/media_readers.h"

#include <algorithm>
#include <cmath>

namespace {

// Reading ahead this far is cheaper than a seek; further ahead, the reader seeks.
constexpr qint64 readAhead = AudioMixer::sampleRate;

// Ticks are 1/60000 s and sample frames 1/48000 s: a frame is 5/4 of a tick.
qint64 ceilDiv(qint64 a, qint64 b)
{
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

qint64 roundDiv(qint64 a, qint64 b)
{
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

} // namespace

float AudioMixer::appliedVolume(float volume)
{
    if (!std::isfinite(volume))
        return 1;
    return std::clamp(volume, 0.0f, 1.0f);
}

qint64 AudioMixer::framesBefore(qint64 t)
{
    return ceilDiv(t * 4, 5);
}

AudioMixer::AudioMixer(MediaReaders& readers, const Composition& asset, const AudioMix& mix) : readers_(readers)
{
    for (const CompositionTrack& track : asset.tracks) {
        if (track.type != MediaType::audio || track.edits.isEmpty() || !mix.volumes.contains(track.id))
            continue;
        const float volume = appliedVolume(mix.volumes.value(track.id));
        Source source;
        source.edits = track.edits;
        source.volume = volume;
        sources_.push_back(std::move(source));
    }
}

AudioMixer::~AudioMixer() = default;

std::vector<float> AudioMixer::read(qint64 frames)
{
    std::vector<float> out(size_t(std::max<qint64>(frames, 0)) * channels, 0.0f);
    const qint64 from = position_;
    const qint64 to = from + frames;
    for (Source& source : sources_) {
        // A muted track stays in the movie as silence, without being decoded.
        if (source.volume == 0)
            continue;
        for (const TrackEdit& edit : source.edits) {
            const qint64 start = std::max(from, framesBefore(edit.outputStart));
            const qint64 end = std::min(to, framesBefore(edit.outputEnd()));
            if (end > start)
                add(source, edit, start, end - start, out.data() + (start - from) * channels);
        }
    }
    for (float& sample : out)
        sample = std::clamp(sample, -1.0f, 1.0f);
    position_ = to;
    return out;
}

void AudioMixer::seek(qint64 frame)
{
    position_ = frame;
}

// Adds `count` frames of `edit` from output frame `from` into `out`.
void AudioMixer::add(Source& source, const TrackEdit& edit, qint64 from, qint64 count, float* out)
{
    qint64 at = from + roundDiv((edit.sourceStart - edit.outputStart) * 4, 5); // on the file's clock
    const auto pendingFrames = [&source] {
        return qint64(source.pending.size()) / std::max(source.reader ? source.reader->channels() : channels, 1);
    };
    if (!source.reader || source.file != edit.file) {
        source.reader.reset();
        source.file = edit.file;
        source.pending.clear();
        source.pendingStart = source.used = 0;
        source.ended = false;
        source.next = 0;
        source.seeked = false;
        // Mono sound plays at its own level on both sides; more channels are mixed down to two.
        source.reader = readers_.openAudio(edit.file, {sampleRate, 0}); // throws with the file's sentence
        if (source.reader->channels() > channels)
            source.reader = readers_.openAudio(edit.file, {sampleRate, channels});
    }
    const int fileChannels = source.reader->channels();
    if (fileChannels < 1)
        return;
    const qint64 until = at + count;
    if (at < source.next || at > source.next + readAhead) {
        source.reader->seek(double(at) / sampleRate);
        source.pending.clear();
        source.pendingStart = at;
        source.used = 0;
        source.ended = false;
        source.seeked = true;
    }
    while (count > 0 && !source.ended) {
        if (source.used >= pendingFrames()) {
            std::optional<AudioBuffer> buffer = source.reader->next();
            if (!buffer) {
                source.ended = true;
                break;
            }
            const qint64 expected = source.pendingStart + pendingFrames();
            qint64 start = std::isfinite(buffer->time) ? std::llround(buffer->time * sampleRate) : expected;
            // Rounding in the stated times must not open gaps or overlaps of a sample or two.
            if ((!source.pending.empty() || source.seeked) && std::abs(start - expected) <= 2)
                start = expected;
            source.seeked = false;
            source.pending = std::move(buffer->samples);
            source.pendingStart = start;
            source.used = 0;
            continue;
        }
        const qint64 here = source.pendingStart + source.used;
        if (here < at) {
            source.used += std::min(at - here, pendingFrames() - source.used);
            continue;
        }
        if (here > at) {
            // A gap in the file: silence until its sound resumes.
            const qint64 gap = std::min(here - at, count);
            at += gap;
            out += gap * channels;
            count -= gap;
            continue;
        }
        const qint64 n = std::min(count, pendingFrames() - source.used);
        const float* in = source.pending.data() + source.used * fileChannels;
        for (qint64 i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c) {
                const float sample = in[i * fileChannels + std::min(c, fileChannels - 1)];
                if (std::isfinite(sample))
                    out[i * channels + c] += sample * source.volume;
            }
        }
        source.used += n;
        at += n;
        out += n * channels;
        count -= n;
    }
    source.next = until;
}

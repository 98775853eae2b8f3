#include "video/audio_waveform.h"

#include "platform/audio_track_reader.h"
#include "platform/awaitables.h"
#include "platform/media_readers.h"

#include <QThread>
#include <QThreadPool>

#include <cmath>
#include <exception>

namespace {

// Waveforms wait behind everything the user is looking at.
QThreadPool& backgroundPool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(2);
        made->setThreadPriority(QThread::LowPriority);
        return made;
    }();
    return *pool;
}

int binOf(double time, double duration)
{
    // Saturates: a time far past the end lands in the last bin, one before the start in
    // the first, without converting a value out of range.
    const double position = time / duration * AudioWaveform::binCount;
    if (!(position > 0))
        return 0;
    if (position >= AudioWaveform::binCount - 1)
        return AudioWaveform::binCount - 1;
    return int(position);
}

} // namespace

AudioWaveformData AudioWaveform::read(AudioTrackReader& reader, double duration, std::stop_token stop)
{
    if (!(duration > 0) || !std::isfinite(duration))
        return {};
    AudioWaveformData data{QList<float>(binCount, 0.0f), duration};
    while (!stop.stop_requested()) {
        const std::optional<AudioBuffer> buffer = reader.next();
        if (!buffer)
            break;
        if (buffer->samples.empty() || !std::isfinite(buffer->time))
            continue;
        float sum = 0;
        for (const float sample : buffer->samples)
            if (std::isfinite(sample))
                sum += sample * sample;
        const float level = std::min(3.0f * std::sqrt(sum / float(buffer->samples.size())), 1.0f);
        float& bin = data.bins[binOf(buffer->time, duration)];
        bin = std::max(bin, level);
    }
    return data;
}

AudioWaveformData AudioWaveform::read(MediaReaders& readers, const QString& path, std::stop_token stop)
{
    try {
        const std::unique_ptr<AudioTrackReader> reader = readers.openAudio(path);
        return read(*reader, reader->duration(), stop);
    } catch (const std::exception&) {
        return {};
    }
}

Task<AudioWaveformData> AudioWaveform::load(QString path, MediaReaders& readers, std::stop_token stop)
{
    auto work = [&path, &readers, &stop](std::stop_token cancelled) {
        // Either stop ends the reading.
        std::stop_source either;
        std::stop_callback onCancel(cancelled, [&either] { either.request_stop(); });
        std::stop_callback onStop(stop, [&either] { either.request_stop(); });
        return read(readers, path, either.get_token());
    };
    co_return co_await onStoppableWorker(work, &backgroundPool());
}

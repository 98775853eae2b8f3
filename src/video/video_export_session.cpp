#include "video/video_export_session.h"

#include "model/kelv_error.h"
#include "platform/awaitables.h"
#include "platform/movie_file.h"
#include "video/audio_mixer.h"
#include "video/composition_renderer.h"

#include <algorithm>

namespace {

const QString notExported = QStringLiteral("This recording could not be exported.");

// Sound goes to the encoder in runs of this many frames at most.
constexpr qint64 audioRun = 4800;

QByteArray bytesOf(const std::vector<float>& samples)
{
    return QByteArray(reinterpret_cast<const char*>(samples.data()), qsizetype(samples.size() * sizeof(float)));
}

} // namespace

qint64 VideoExportSession::frameCount(qint64 duration, qint64 frameRate)
{
    if (duration <= 0 || frameRate <= 0)
        return 0;
    return (duration * frameRate + compositionTimeScale - 1) / compositionTimeScale;
}

void VideoExportSession::exportNow(const VideoCompositionResult& result, const QString& path, std::stop_token stop)
{
    progress_ = 0;
    if (!result.asset || !result.video)
        throw KelvError(notExported);
    const qint64 duration = result.asset->duration();
    const qint64 rate = result.video->frameRate > 0 ? result.video->frameRate : 30;
    const qint64 frames = frameCount(duration, rate);
    const QSize size = result.video->renderSize.toSize();
    if (frames <= 0 || size.width() < 2 || size.height() < 2)
        throw KelvError(notExported);

    const AudioMix noSound;
    AudioMixer mixer(readers_, *result.asset, result.audio ? *result.audio : noSound);
    const AudioFormat soundFormat{AudioMixer::sampleRate, AudioMixer::channels, AudioFormat::SampleType::float32};

    MovieSettings settings;
    // 4:2:0 pictures have even sides: an odd canvas loses its last column or row.
    settings.video.width = size.width() & ~1;
    settings.video.height = size.height() & ~1;
    settings.video.constantRateFactor = constantRateFactor;
    settings.video.frameRate = int(rate);
    settings.video.maxKeyFrameInterval = int(rate) * keyFrameSeconds;
    if (!mixer.isEmpty())
        settings.audio = AudioTrackSettings{AudioMixer::sampleRate, AudioMixer::channels, audioBitRate, soundFormat};
    const std::unique_ptr<MovieFile> movie = files_.create(path, settings);

    std::stop_callback onStop(stop, [&movie] { movie->cancel(); });
    std::stop_callback onCancel(stop_.get_token(), [&movie] { movie->cancel(); });
    const auto stopped = [&] { return stop.stop_requested() || stop_.stop_requested(); };
    const auto failed = [&] {
        if (stopped())
            throw TaskCancelled();
        throw KelvError(movie->error().value_or(notExported));
    };

    CompositionRenderer renderer(readers_, result.asset, result.video);
    const qint64 soundFrames = AudioMixer::framesBefore(duration);
    qint64 soundDone = 0;
    const auto soundUntil = [&](qint64 end) {
        while (!mixer.isEmpty() && soundDone < end) {
            const qint64 n = std::min(audioRun, end - soundDone);
            const std::vector<float> samples = mixer.read(n);
            if (!movie->append(MediaSample::audio(soundFormat, bytesOf(samples), double(soundDone) / AudioMixer::sampleRate)))
                failed();
            soundDone += n;
        }
    };

    for (qint64 k = 0; k < frames; ++k) {
        if (stopped())
            throw TaskCancelled();
        const qint64 t = k * compositionTimeScale / rate;
        const qint64 next = std::min(duration, (k + 1) * compositionTimeScale / rate);
        // The sound of the frame goes first, so the muxer never waits long for it.
        soundUntil(std::min(soundFrames, AudioMixer::framesBefore(next)));
        if (!movie->append(renderer.sample(t)))
            failed();
        progress_ = float(k + 1) / float(frames);
    }
    soundUntil(soundFrames);
    if (stopped())
        throw TaskCancelled();
    if (!movie->finish(double(duration) / compositionTimeScale))
        failed();
    progress_ = 1;
}

Task<void> VideoExportSession::exportTo(VideoCompositionResult result, QString path)
{
    auto work = [this, &result, &path](std::stop_token cancelled) { exportNow(result, path, cancelled); };
    co_await onStoppableWorker(work, &longWorkPool());
}

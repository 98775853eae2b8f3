#include "video/on_device_transcriber.h"

#include "model/kelv_error.h"
#include "platform/audio_track_reader.h"
#include "platform/awaitables.h"
#include "platform/media_readers.h"
#include "platform/speech_recognizer.h"
#include "platform/worker_pool.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

void toSixteenBits(const std::vector<float>& samples, std::vector<std::int16_t>& out)
{
    out.resize(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const float value = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        out[i] = std::int16_t(std::lrint(value * 32767.0f));
    }
}

} // namespace

OnDeviceTranscriber::OnDeviceTranscriber(SpeechRecognizer& recognizer, MediaReaders& readers)
    : recognizer_(recognizer), readers_(readers)
{
}

std::optional<QString> OnDeviceTranscriber::availabilityProblem() const
{
    switch (recognizer_.availability()) {
    case SpeechRecognizer::Availability::ready:
        return std::nullopt;
    case SpeechRecognizer::Availability::modelMissing:
        return QStringLiteral(
            "Automatic captions require the speech model. Install pocketsphinx-en-us with your package manager.");
    case SpeechRecognizer::Availability::unavailable:
        break;
    }
    return QStringLiteral("On-device speech transcription is unavailable on this computer.");
}

QStringList OnDeviceTranscriber::supportedLocales() const
{
    return recognizer_.supportedLocales();
}

QList<VideoCaption> OnDeviceTranscriber::transcribeFile(SpeechRecognizer& recognizer, MediaReaders& readers,
                                                        const QString& audio, const QString& locale, double offset,
                                                        std::stop_token stop)
{
    const std::unique_ptr<AudioTrackReader> reader = readers.openAudio(audio, {recognizer.sampleRate(), 1});
    const std::unique_ptr<SpeechStream> stream = recognizer.start(locale);
    // The recognizer counts time from the first sample; the file's clock may not start at 0.
    std::optional<double> shift;
    std::vector<std::int16_t> pcm;
    std::optional<CaptionCollector> collector;
    while (!stop.stop_requested()) {
        const std::optional<AudioBuffer> buffer = reader->next();
        if (!buffer)
            break;
        if (!shift) {
            shift = std::isfinite(buffer->time) ? buffer->time : 0.0;
            collector.emplace(offset + *shift);
        }
        toSixteenBits(buffer->samples, pcm);
        for (const SpeechResult& result : stream->feed(pcm))
            collector->add(result);
    }
    if (stop.stop_requested() || !collector)
        return {};
    for (const SpeechResult& result : stream->finish())
        collector->add(result);
    return collector->captions();
}

Task<QList<VideoCaption>> OnDeviceTranscriber::transcribe(QString audio, QString locale, double offset)
{
    if (const std::optional<QString> problem = availabilityProblem())
        throw KelvError(*problem);
    const std::optional<QString> supported = equivalentLocale(recognizer_.supportedLocales(), locale);
    if (!supported)
        throw KelvError(QStringLiteral("This language is not supported by on-device transcription."));
    SpeechRecognizer& recognizer = recognizer_;
    MediaReaders& readers = readers_;
    const QString chosen = *supported;
    auto work = [&recognizer, &readers, &audio, &chosen, offset](std::stop_token stop) {
        return transcribeFile(recognizer, readers, audio, chosen, offset, stop);
    };
    co_return co_await onStoppableWorker(work, &longWorkPool());
}

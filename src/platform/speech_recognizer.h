#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

// One piece of a recognized text: a word with its leading space, and where the speech
// recognizer could tell, its place in the audio in seconds.
struct SpeechRun {
    QString text;
    std::optional<double> start;
    std::optional<double> end;

    friend bool operator==(const SpeechRun&, const SpeechRun&) = default;
};

// One stretch of speech between pauses: its runs in order and its place in the audio.
struct SpeechResult {
    QList<SpeechRun> runs;
    double start = 0;
    double end = 0;

    // The runs' texts joined.
    QString text() const
    {
        QString joined;
        for (const SpeechRun& run : runs)
            joined += run.text;
        return joined;
    }
};

// One pass of the recognizer over one audio stream. It belongs to one thread at a time.
class SpeechStream {
public:
    virtual ~SpeechStream() = default;

    // Takes the next samples (mono, 16 bits, at the recognizer's rate) and gives the results
    // they completed, in order; often none.
    virtual QList<SpeechResult> feed(std::span<const std::int16_t> samples) = 0;
    // Ends the stream and gives what the last samples completed.
    virtual QList<SpeechResult> finish() = 0;
};

// Speech to text on this computer.
class SpeechRecognizer {
public:
    enum class Availability {
        ready,
        modelMissing, // no language is installed
        unavailable,  // the recognizer cannot run here
    };

    virtual ~SpeechRecognizer() = default;

    virtual Availability availability() const = 0;
    // The locale identifiers ("en_US") of the installed languages, read anew on every call.
    virtual QStringList supportedLocales() const = 0;
    // The rate of the samples a stream takes.
    virtual int sampleRate() const = 0;
    // A new stream for one of the supported locales. Throws KelvError with a sentence when
    // the language cannot be loaded. Safe on any thread.
    virtual std::unique_ptr<SpeechStream> start(const QString& locale) = 0;
};

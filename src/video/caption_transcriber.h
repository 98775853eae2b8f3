#pragma once

#include "model/video_caption.h"
#include "platform/speech_recognizer.h"
#include "platform/task.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Captions from the speech of one recorded audio file, made on this computer. The captions
// panel reaches transcription only through this interface, so its tests can stand in for it.
class CaptionTranscriber {
public:
    // A caption holds at most this many characters (as the user sees them) …
    static constexpr qsizetype longestText = 70;
    // … and spans at most this many seconds.
    static constexpr double longestSpan = 4;

    virtual ~CaptionTranscriber() = default;

    // Why transcription cannot run here, as the sentence to show; nothing when it can.
    virtual std::optional<QString> availabilityProblem() const = 0;
    // The locale identifiers ("en_US") that can be transcribed.
    virtual QStringList supportedLocales() const = 0;
    // The captions of the speech in `audio` in `locale`, each moved by `offset` seconds onto
    // the recording's clock, ordered by start. Fails with KelvError; a cancelled task ends
    // with TaskCancelled.
    virtual Task<QList<VideoCaption>> transcribe(QString audio, QString locale, double offset) = 0;

    // The collecting step, over results as they arrive (see CaptionCollector).
    static QList<VideoCaption> captions(const QList<SpeechResult>& results, double offset);
    // The supported locale to transcribe `requested` with: the same identifier, else the
    // first of the same language; nothing when no language matches.
    static std::optional<QString> equivalentLocale(const QStringList& supported, const QString& requested);
};

// Groups the timed words of speech results into short captions, one result at a time, so a
// long recording never needs its results all at once. A caption never spans two results.
class CaptionCollector {
public:
    explicit CaptionCollector(double offset) : offset_(offset) {}

    void add(const SpeechResult& result);
    // The captions so far that count (CaptionTimeline::normalized).
    QList<VideoCaption> captions() const;

private:
    void close(double start, double end, const QString& text);

    double offset_;
    QList<VideoCaption> captions_;
};

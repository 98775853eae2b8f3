#pragma once

#include "video/caption_transcriber.h"

#include <stop_token>

class MediaReaders;
class SpeechRecognizer;

// Transcription with the speech recognizer of this computer: the audio track is decoded to
// the recognizer's rate in mono and handed over a piece at a time, so memory stays the same
// whatever the length, and the results are grouped as they come.
class OnDeviceTranscriber final : public CaptionTranscriber {
public:
    OnDeviceTranscriber(SpeechRecognizer& recognizer, MediaReaders& readers);

    std::optional<QString> availabilityProblem() const override;
    QStringList supportedLocales() const override;
    Task<QList<VideoCaption>> transcribe(QString audio, QString locale, double offset) override;

    // The whole run on the calling thread, for a supported locale: the reader's and the
    // recognizer's errors pass through. Stops between pieces once `stop` is requested and
    // then gives nothing.
    static QList<VideoCaption> transcribeFile(SpeechRecognizer& recognizer, MediaReaders& readers, const QString& audio,
                                              const QString& locale, double offset, std::stop_token stop = {});

private:
    SpeechRecognizer& recognizer_;
    MediaReaders& readers_;
};

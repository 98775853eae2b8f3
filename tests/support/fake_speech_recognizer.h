#pragma once

#include "platform/speech_recognizer.h"

#include <QList>
#include <QStringList>

#include <atomic>

// A speech recognizer that hears what it is told: every stream gives `results` once the audio
// has ended, whatever it was fed.
class FakeSpeechRecognizer final : public SpeechRecognizer {
public:
    Availability available = Availability::ready;
    QStringList locales{"en_US"};
    QList<SpeechResult> results;
    std::atomic<qint64> samplesFed = 0;

    Availability availability() const override { return available; }
    QStringList supportedLocales() const override { return locales; }
    int sampleRate() const override { return 16000; }
    std::unique_ptr<SpeechStream> start(const QString&) override { return std::make_unique<Stream>(*this); }

private:
    class Stream final : public SpeechStream {
    public:
        explicit Stream(FakeSpeechRecognizer& owner) : owner_(owner) {}
        QList<SpeechResult> feed(std::span<const std::int16_t> samples) override
        {
            owner_.samplesFed += qint64(samples.size());
            return {};
        }
        QList<SpeechResult> finish() override { return owner_.results; }

    private:
        FakeSpeechRecognizer& owner_;
    };
};

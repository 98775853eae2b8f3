#pragma once

#include "platform/speech_recognizer.h"

#include <QString>

// Speech recognition with pocketsphinx and the language models installed beside it. A
// language is a folder of the model root named after its locale ("en-us") that holds the
// acoustic model in a folder of the same name, the language model "<name>.lm.bin" and the
// dictionary "cmudict-<name>.dict", as Debian's model packages lay them out.
class PocketsphinxRecognizer final : public SpeechRecognizer {
public:
    // The folder where Debian installs the models.
    static QString defaultModelRoot();

    explicit PocketsphinxRecognizer(QString modelRoot = defaultModelRoot());

    Availability availability() const override;
    QStringList supportedLocales() const override;
    int sampleRate() const override { return 16000; }
    std::unique_ptr<SpeechStream> start(const QString& locale) override;

    // The longest stretch of speech one result holds; longer speech is split.
    static constexpr double longestResult = 20;

private:
    QString modelRoot_;
};

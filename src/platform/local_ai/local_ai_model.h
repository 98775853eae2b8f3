#pragma once

#include "platform/language_model.h"

#include <QByteArray>
#include <QUrl>

#include <optional>

class Defaults;

// The language model as an OpenAI-compatible chat server on this computer (a llama.cpp
// server or Ollama the user runs). The address comes from the setting `localAIEndpoint`;
// it is resolved first and contacted only when every address is loopback, with no proxy and
// no redirects. A withheld protected field is never sent.
class LocalAIModel final : public LanguageModel {
    Q_OBJECT
public:
    explicit LocalAIModel(Defaults& defaults, QObject* parent = nullptr);
    ~LocalAIModel() override;

    LanguageModelAvailability availability() const override { return availability_; }
    Task<LanguageModelAvailability> checkAvailability() override;
    Task<QString> respond(QString instructions, QString prompt) override;

    // True for text that must never reach the model: a protected field's notice, alone or
    // under the "Source text:" heading of a prompt.
    static bool isProtectedField(const QString& prompt);

    // What a server may cost: answers are read into memory, and a server that trickles or
    // never ends its answer must not hold a request for ever.
    struct Limits {
        qint64 answerBytes = 4 * 1024 * 1024;
        int probeMs = 3000;        // the whole /models request
        int answerMs = 5 * 60 * 1000; // the whole chat request
    };
    void setLimits(const Limits& limits) { limits_ = limits; }

    struct Answer {
        enum class Limit { none, size, time };
        int status = 0; // HTTP status, 0 when no answer came
        bool failed = false;
        QByteArray body;
        Limit exceeded = Limit::none; // the limit that ended the request, which then failed
    };

private:
    // The base URL with its host replaced by a resolved loopback address; throws KelvError.
    Task<QUrl> resolvedBase();
    // A GET, or a POST of JSON `body` (read before the first wait), to `url`; the request
    // ends after `deadlineMs` at most.
    Task<Answer> send(QUrl url, const QByteArray* body, int deadlineMs);
    void setAvailability(LanguageModelAvailability value);

    Defaults& defaults_;
    LanguageModelAvailability availability_ = LanguageModelAvailability::unknown;
    QString modelName_;
    Limits limits_;
};

#pragma once

#include "platform/completion.h"
#include "video/caption_transcriber.h"

#include <QList>
#include <QStringList>

#include <optional>

// A transcriber whose every transcription waits until the test answers it.
class HeldTranscriber final : public CaptionTranscriber {
public:
    struct Call {
        QString audio;
        QString locale;
        double offset = 0;
    };

    std::optional<QString> problem;
    QStringList locales{"en_US"};
    QList<Call> calls;
    // The transcription waiting for its answer.
    std::optional<Completion<QList<VideoCaption>>> pending;
    bool cancelled = false;

    std::optional<QString> availabilityProblem() const override { return problem; }
    QStringList supportedLocales() const override { return locales; }
    Task<QList<VideoCaption>> transcribe(QString audio, QString locale, double offset) override
    {
        calls.append({audio, locale, offset});
        Completion<QList<VideoCaption>> answer;
        answer.setOnCancel([this] {
            cancelled = true;
            if (pending)
                pending->fail(TaskCancelled());
        });
        pending = answer;
        co_return co_await answer;
    }
};

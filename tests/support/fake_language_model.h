#pragma once

#include "platform/completion.h"
#include "platform/language_model.h"

#include <QStringList>

#include <optional>
#include <utility>

// A language model whose answers the test hands over when it chooses, so slow, late and
// cancelled answers can be played out.
class FakeLanguageModel final : public LanguageModel {
public:
    struct Call {
        QString instructions;
        QString prompt;
        Completion<QString> answer;
        bool cancelled = false;
    };

    LanguageModelAvailability state = LanguageModelAvailability::available;
    QList<Call> calls;
    int checks = 0;
    std::optional<LanguageModelAvailability> checkFinds; // what the next check learns

    void setState(LanguageModelAvailability value)
    {
        state = value;
        emit availabilityChanged();
    }
    LanguageModelAvailability availability() const override { return state; }
    Task<LanguageModelAvailability> checkAvailability() override
    {
        ++checks;
        if (checkFinds)
            setState(*std::exchange(checkFinds, std::nullopt));
        co_return state;
    }
    Task<QString> respond(QString instructions, QString prompt) override
    {
        const qsizetype index = calls.size();
        calls.append({instructions, prompt, Completion<QString>(), false});
        calls.last().answer.setOnCancel([this, index] {
            calls[index].cancelled = true;
            calls[index].answer.fail(TaskCancelled());
        });
        co_return co_await calls.last().answer;
    }
    // Delivers the answer of the latest call.
    void answer(const QString& text) { calls.last().answer.resolve(text); }
};

#pragma once

#include "platform/completion.h"
#include "platform/translator.h"

// A translator whose answers the test hands over when it chooses.
class FakeTranslator final : public Translator {
public:
    struct Call {
        QString pair;
        QString text;
        Completion<QString> answer;
        bool cancelled = false;
    };

    QList<TranslationPair> installed;
    QList<Call> calls;

    QList<TranslationPair> pairs() const override { return installed; }
    Task<QString> translate(QString pair, QString text) override
    {
        const qsizetype index = calls.size();
        calls.append({pair, text, Completion<QString>(), false});
        calls.last().answer.setOnCancel([this, index] {
            calls[index].cancelled = true;
            calls[index].answer.fail(TaskCancelled());
        });
        co_return co_await calls.last().answer;
    }
};

#pragma once

#include "platform/task.h"

#include <QList>
#include <QString>

// One installed translation direction, named by the translator's own language codes.
struct TranslationPair {
    QString name;   // what translate() takes, e.g. "eng-spa"
    QString source; // e.g. "eng"
    QString target; // e.g. "spa" or "eng_US"

    friend bool operator==(const TranslationPair&, const TranslationPair&) = default;
};

// Text translation on this computer.
class Translator {
public:
    virtual ~Translator() = default;

    // The installed pairs, read anew on every call.
    virtual QList<TranslationPair> pairs() const = 0;
    // The translation of `text` through `pair`. Fails with KelvError; cancelling the task
    // stops the translation at once.
    virtual Task<QString> translate(QString pair, QString text) = 0;
};

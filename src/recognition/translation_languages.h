#pragma once

#include "platform/translator.h"

#include <QList>
#include <QString>

// Languages of the installed translation pairs, as the translation section offers them.
struct TranslationLanguage {
    QString identifier; // minimal BCP 47 form: "en", "es", "en-US"
    QString code;       // the translator's own code: "eng", "spa", "eng_US"
    QString name;       // display name: "English", "Spanish", "English (United States)"
};

namespace TranslationLanguages {

// "eng" → "en", "eng_US" → "en-US"; a code with no shorter form stays as it is.
QString identifier(const QString& code);
// The name of the language in the user's locale; the identifier when none is known.
QString displayName(const QString& identifier);

// Every target of `pairs`, once each, sorted by display name (plain, stable comparison).
QList<TranslationLanguage> targets(const QList<TranslationPair>& pairs);

// The pair that translates `text` into `targetCode`: the only installed source for that
// target, or else the source whose common words occur most often in the text (ties go to
// the first pair by name). Absent when no pair reaches the target.
// The language whose common words occur most often in `text`, as a base code ("eng"); absent
// when no known language's words occur or two languages tie.
std::optional<QString> detectedLanguage(const QString& text);
// Whether two of the translator's codes name one language: "eng_US" and "eng" do.
bool sameLanguage(const QString& code, const QString& otherCode);

std::optional<TranslationPair> pairFor(const QString& text, const QString& targetCode,
                                       const QList<TranslationPair>& pairs);

} // namespace TranslationLanguages

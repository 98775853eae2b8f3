#include "recognition/translation_languages.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace TranslationLanguages {

namespace {

// The base language of a code: "eng_US" → "eng".
QString baseCode(const QString& code)
{
    return code.section(QLatin1Char('_'), 0, 0);
}

// A few of the most frequent words of each language that Apertium pairs commonly cover.
const QHash<QString, QSet<QString>>& commonWords()
{
    static const QHash<QString, QSet<QString>> words = [] {
        auto set = [](const char* list) {
            const QStringList items = QString::fromUtf8(list).split(QLatin1Char(' '));
            return QSet<QString>(items.begin(), items.end());
        };
        QHash<QString, QSet<QString>> table;
        table.insert("eng", set("the of and to in is it that for you was with on are as this be at have not"));
        table.insert("spa", set("el la de que y en los se del las por un una con para es no lo como más"));
        table.insert("cat", set("el la de que i en els les per un una amb és no del al com més però"));
        table.insert("fra", set("le la les de des et est un une du en que qui pour dans pas ce sur avec"));
        table.insert("por", set("o a os as de que e do da em um uma para com não é no na dos"));
        table.insert("ita", set("il lo la gli le di che e un una per non è del della con sono in"));
        table.insert("deu", set("der die das und ist nicht ein eine zu den mit von sie es auf für"));
        table.insert("nld", set("de het een en van is dat niet te op in met voor zijn die"));
        table.insert("glg", set("o a os as de que e do da en un unha para con non é no na"));
        table.insert("oci", set("lo la los las de que e es un una per amb pas del dins"));
        table.insert("ron", set("și de la în nu pe cu o un este că din care pentru"));
        table.insert("eus", set("eta da ez bat du dira ere baina izan zen ditu hau"));
        return table;
    }();
    return words;
}

int score(const QStringList& words, const QString& code)
{
    const auto found = commonWords().constFind(baseCode(code));
    if (found == commonWords().constEnd())
        return 0;
    return int(std::count_if(words.begin(), words.end(), [&](const QString& w) { return found->contains(w); }));
}

QStringList wordsOf(const QString& text)
{
    static const QRegularExpression nonLetters(QStringLiteral("[^\\p{L}]+"));
    return text.toLower().split(nonLetters, Qt::SkipEmptyParts);
}

} // namespace

std::optional<QString> detectedLanguage(const QString& text)
{
    const QStringList words = wordsOf(text);
    std::optional<QString> best;
    int bestScore = 0;
    bool tied = false;
    for (auto it = commonWords().constBegin(); it != commonWords().constEnd(); ++it) {
        const int s = score(words, it.key());
        if (s > bestScore) {
            best = it.key();
            bestScore = s;
            tied = false;
        } else if (s == bestScore && s > 0) {
            tied = true;
        }
    }
    return tied ? std::nullopt : best;
}

bool sameLanguage(const QString& code, const QString& otherCode)
{
    return baseCode(code) == baseCode(otherCode);
}

QString identifier(const QString& code)
{
    const QString base = baseCode(code);
    const QString variant = code.section(QLatin1Char('_'), 1);
    const QLocale::Language language = QLocale::codeToLanguage(base, QLocale::ISO639Part3);
    QString result = base;
    if (language != QLocale::AnyLanguage && language != QLocale::C) {
        const QString shortCode = QLocale::languageToCode(language, QLocale::ISO639Part1);
        if (!shortCode.isEmpty())
            result = shortCode;
    }
    return variant.isEmpty() ? result : result + QLatin1Char('-') + variant;
}

QString displayName(const QString& identifier)
{
    const QString base = identifier.section(QLatin1Char('-'), 0, 0);
    const QString region = identifier.section(QLatin1Char('-'), 1);
    const QLocale::Language language = QLocale::codeToLanguage(base);
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return identifier;
    QString name = QLocale::languageToString(language);
    if (!region.isEmpty()) {
        const QLocale::Territory territory = QLocale::codeToTerritory(region);
        name += QStringLiteral(" (%1)").arg(territory == QLocale::AnyTerritory ? region
                                                                               : QLocale::territoryToString(territory));
    }
    return name;
}

QList<TranslationLanguage> targets(const QList<TranslationPair>& pairs)
{
    QList<TranslationLanguage> languages;
    QSet<QString> seen;
    for (const TranslationPair& pair : pairs) {
        if (seen.contains(pair.target))
            continue;
        seen.insert(pair.target);
        const QString id = identifier(pair.target);
        languages.append({id, pair.target, displayName(id)});
    }
    std::stable_sort(languages.begin(), languages.end(), [](const auto& a, const auto& b) {
        return a.name.normalized(QString::NormalizationForm_C) < b.name.normalized(QString::NormalizationForm_C);
    });
    return languages;
}

std::optional<TranslationPair> pairFor(const QString& text, const QString& targetCode, const QList<TranslationPair>& pairs)
{
    QList<TranslationPair> candidates;
    for (const TranslationPair& pair : pairs)
        if (pair.target == targetCode)
            candidates.append(pair);
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    if (candidates.isEmpty())
        return std::nullopt;
    if (candidates.size() == 1)
        return candidates.first();
    const QStringList words = wordsOf(text);
    const TranslationPair* best = &candidates.first();
    int bestScore = score(words, best->source);
    for (const TranslationPair& pair : candidates) {
        const int s = score(words, pair.source);
        if (s > bestScore) {
            best = &pair;
            bestScore = s;
        }
    }
    return *best;
}

} // namespace TranslationLanguages

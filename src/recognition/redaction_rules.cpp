#include "recognition/redaction_rules.h"

#include <QRegularExpression>

#include <array>

namespace {

struct Rule {
    QString label;
    QRegularExpression pattern;
};

// Searched case-insensitively, with Unicode-aware \d, \s and \b.
QRegularExpression rulePattern(const char16_t* pattern)
{
    QRegularExpression expression(QString::fromUtf16(pattern), QRegularExpression::CaseInsensitiveOption
                                                                   | QRegularExpression::UseUnicodePropertiesOption);
    expression.optimize();
    return expression;
}

const std::array<Rule, 4>& rules()
{
    static const std::array<Rule, 4> table{{
        {QStringLiteral("Email address"), rulePattern(uR"([A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,})")},
        {QStringLiteral("Phone number"),
         rulePattern(uR"((?<!\d)(?:\+\d{1,3}[ .-]?)?(?:\(\d{3}\)|\d{3})[ .-]?\d{3}[ .-]?\d{4}(?!\d))")},
        {QStringLiteral("Payment identifier"), rulePattern(uR"((?<!\d)(?:\d[ -]?){13,19}(?!\d))")},
        {QStringLiteral("Account identifier"),
         rulePattern(
             uR"(\b(?:account|acct|iban|routing|iban number)\s*(?:number|no\.?|#|:)?\s*[:#]?\s*[A-Z]*[0-9][A-Z0-9 -]{4,})")},
    }};
    return table;
}

} // namespace

QStringList RedactionRules::kinds(const QString& text)
{
    QStringList found;
    for (const Rule& rule : rules()) {
        if (rule.pattern.match(text).hasMatch())
            found.append(rule.label);
    }
    return found;
}

#include "recognition/redaction_rules.h"

#include <QtConcurrent/QtConcurrentMap>

#include <gtest/gtest.h>

namespace {

const QString email = QStringLiteral("Email address");
const QString phone = QStringLiteral("Phone number");
const QString payment = QStringLiteral("Payment identifier");
const QString account = QStringLiteral("Account identifier");

struct RuleCase {
    const char* name;
    QString text;
    QStringList kinds;
};

void PrintTo(const RuleCase& c, std::ostream* os)
{
    *os << c.name;
}

class RedactionRulesTable : public testing::TestWithParam<RuleCase> {};

TEST_P(RedactionRulesTable, findsExactlyTheseKinds)
{
    EXPECT_EQ(RedactionRules::kinds(GetParam().text), GetParam().kinds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RedactionRulesTable,
    testing::Values(RuleCase{"plainText", QStringLiteral("Save the screenshot to the library"), {}},
                    RuleCase{"emptyText", QString(), {}},
                    // e-mail addresses
                    RuleCase{"emailLowerCase", QStringLiteral("write to jane.doe+work@example.co.uk today"), {email}},
                    RuleCase{"emailUpperCase", QStringLiteral("JANE_DOE%1@MAIL.EXAMPLE.COM"), {email}},
                    RuleCase{"emailOneLetterDomainEnd", QStringLiteral("jane@example.c"), {}},
                    RuleCase{"emailNoAt", QStringLiteral("jane.example.com"), {}},
                    // phone numbers
                    RuleCase{"phoneWithDots", QStringLiteral("Call 555.123.4567 now"), {phone}},
                    RuleCase{"phoneWithParentheses", QStringLiteral("(555) 123-4567"), {phone}},
                    RuleCase{"phoneCountryCode", QStringLiteral("+44 207-123-4567"), {phone}},
                    RuleCase{"phoneBare", QStringLiteral("5551234567"), {phone}},
                    RuleCase{"elevenDigitsAfter", QStringLiteral("55512345678"), {}},
                    RuleCase{"digitBefore", QStringLiteral("x15551234567"), {}},
                    RuleCase{"digitBeforeSeparated", QStringLiteral("1 555 123 4567"), {phone}},
                    RuleCase{"nineDigits", QStringLiteral("555 123 456"), {}},
                    RuleCase{"emailThenPhoneOrder", QStringLiteral("555-123-4567 or jane@example.com"), {email, phone}},
                    // payment card numbers
                    RuleCase{"cardInGroups", QStringLiteral("Card 4111 1111 1111 1111 expires"), {payment}},
                    RuleCase{"cardWithHyphens", QStringLiteral("4111-1111-1111-1111"), {payment}},
                    RuleCase{"thirteenDigits", QStringLiteral("4222222222222"), {payment}},
                    RuleCase{"twelveDigits", QStringLiteral("4111 1111 1111"), {}},
                    RuleCase{"twentyDigitsRun", QStringLiteral("12345678901234567890"), {}},
                    // account identifiers
                    RuleCase{"accountColonEightDigits", QStringLiteral("Account: 12345678"), {account}},
                    RuleCase{"accountColonFiveDigits", QStringLiteral("Account: 12345"), {account}},
                    RuleCase{"accountColonFourDigits", QStringLiteral("Account: 1234"), {}},
                    RuleCase{"accountKeywordAlone", QStringLiteral("Account"), {}},
                    RuleCase{"acctNumberSign", QStringLiteral("acct #AB12345"), {account}},
                    RuleCase{"routingNo", QStringLiteral("Routing no. 021000021"), {account}},
                    RuleCase{"keywordInsideWord", QStringLiteral("myaccount 123456"), {}},
                    RuleCase{"ibanGroups", QStringLiteral("IBAN DE12 3456 7890 1234 5678 90"), {payment, account}},
                    RuleCase{"ibanUnicodeSpace", QStringLiteral("IBAN\u00A0DE12345678"), {account}},
                    RuleCase{"everyKind",
                             QStringLiteral("acct 998877 jane@example.com 4111111111111111 (555) 123-4567"),
                             {email, phone, payment, account}}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// The table is shared by every thread that asks.
TEST(RedactionRules, answersTheSameOnManyThreadsAtOnce)
{
    QStringList texts;
    for (int i = 0; i < 400; ++i)
        texts.append(i % 2 ? QStringLiteral("jane%1@example.com").arg(i) : QStringLiteral("Label %1").arg(i));
    const QList<QStringList> found =
        QtConcurrent::blockingMapped(texts, [](const QString& t) { return RedactionRules::kinds(t); });
    for (int i = 0; i < 400; ++i)
        EXPECT_EQ(found[i], i % 2 ? QStringList{email} : QStringList{}) << i;
}

} // namespace

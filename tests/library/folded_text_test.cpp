#include "library/folded_text.h"

#include <gtest/gtest.h>

namespace {

TEST(FoldedText, FindsTheSearchTextWhateverItsCase)
{
    struct Case {
        const char* text;
        const char* needle;
        bool found;
    };
    const Case cases[] = {
        {"Quarterly Revenue Forecast", "forecast", true},
        {"Quarterly Revenue Forecast", "REVENUE FORE", true},
        {"Quarterly Revenue Forecast", "Quarterly Revenue Forecast", true},
        {"Quarterly Revenue Forecast", "forecasts", false},
        {"Quarterly Revenue Forecast", "q", true},
        {"Quarterly Revenue Forecast", "z", false},
        {"Quarterly Revenue Forecast", "", true},
        {"", "a", false},
        {"ÜBERWEISUNG an Ärzte", "überweisung", true},
        {"ÜBERWEISUNG an Ärzte", "ärzte", true},
        {"ΣΟΦΊΑ", "σοφία", true},
        {"line one\nline two", "one\nline", true},
        {"café", "cafe", false}, // accents count
        {"ab", "ba", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.needle);
        EXPECT_EQ(FoldedText(QString::fromUtf8(c.text)).contains(FoldedText(QString::fromUtf8(c.needle))), c.found);
    }
}

// Long texts fill the pair filter; it must only ever turn away texts that lack a pair.
TEST(FoldedText, TheFilterNeverHidesAWordThatIsThere)
{
    QString text;
    for (int i = 0; i < 400; ++i)
        text += QStringLiteral("w%1x ").arg(i * 7919 % 10007);
    const FoldedText folded(text);
    for (int i = 0; i < 400; ++i) {
        const QString word = QStringLiteral("W%1X").arg(i * 7919 % 10007);
        ASSERT_TRUE(folded.contains(FoldedText(word))) << word.toStdString();
    }
    EXPECT_FALSE(folded.contains(FoldedText(QStringLiteral("w10008x"))));
}

} // namespace

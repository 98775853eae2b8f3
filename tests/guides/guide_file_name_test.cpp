#include "guide_fixtures.h"
#include "guides/step_guide.h"
#include "model/text_characters.h"

#include <gtest/gtest.h>

namespace {

QString name(const QString& title)
{
    return StepGuide::sanitizedFileName(title);
}

TEST(GuideFileName, TheRuleCleansTitles)
{
    const struct {
        QString title;
        QString expected;
    } cases[] = {
        {QStringLiteral("  Report: Q3/Q4 <draft>.  "), QStringLiteral("Report Q3 Q4 draft")},
        {QStringLiteral("...."), QStringLiteral("Untitled guide")},
        {QStringLiteral("     "), QStringLiteral("Untitled guide")},
        {QString(), QStringLiteral("Untitled guide")},
        {QStringLiteral(" . :/ . "), QStringLiteral("Untitled guide")},
        {QStringLiteral("One\t\nTwo"), QStringLiteral("One Two")},
        {QStringLiteral("a%b*c|d\"e?f\\g"), QStringLiteral("a b c d e f g")},
        {QStringLiteral("bell\u0007zero\u200Bwidth"), QStringLiteral("bell zero width")},
        {QStringLiteral("no\u00A0break\u2028line\u3000wide"), QStringLiteral("no break line wide")},
        {QStringLiteral(".hidden v1.2."), QStringLiteral("hidden v1.2")},
        {QStringLiteral("Café — setup"), QStringLiteral("Café — setup")},
        // Joiners are format characters: the parts of a joined emoji stand apart.
        {QStringLiteral("Dev 👩\u200D💻 notes"), QStringLiteral("Dev 👩 💻 notes")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(name(c.title), c.expected) << c.title.toStdString();

    StepGuide guide;
    guide.title = QStringLiteral("Q1: plan");
    EXPECT_EQ(guide.fileName(), "Q1 plan");
}

TEST(GuideFileName, LongTitlesAreCutByCharactersAndBytes)
{
    const QString latin = QString(150, QLatin1Char('a'));
    EXPECT_EQ(name(latin), QString(100, QLatin1Char('a')));

    // The cut is not trimmed again.
    const QString spaced = QString(99, QLatin1Char('x')) + QStringLiteral(" tail");
    EXPECT_EQ(name(spaced), QString(99, QLatin1Char('x')) + QLatin1Char(' '));

    // 100 Chinese characters pass the character rule, yet take 300 bytes.
    const QString chinese = QString(100, QChar(0x6F22));
    const QString cut = name(chinese);
    EXPECT_LE(cut.toUtf8().size(), 200);
    EXPECT_EQ(cut, QString(66, QChar(0x6F22)));

    // Exactly 200 bytes stay whole: 25 flags of 8 bytes each.
    QString flags;
    for (int i = 0; i < 100; ++i)
        flags += QStringLiteral("🇫🇷");
    const QString flagName = name(flags);
    EXPECT_EQ(flagName.toUtf8().size(), 200);
    EXPECT_EQ(TextCharacters::count(flagName), 25);

    // A letter with its accent is never parted from it by the byte limit.
    QString accented;
    for (int i = 0; i < 100; ++i)
        accented += QStringLiteral("e\u0301");
    const QString accentName = name(accented);
    EXPECT_LE(accentName.toUtf8().size(), 200);
    EXPECT_EQ(accentName, accented.left(132));
    EXPECT_TRUE(accentName.endsWith(QChar(0x0301)));
}

} // namespace

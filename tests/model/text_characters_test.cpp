// Counting and cutting text as the user sees it: graphemes, not UTF-16 units.
#include "model/text_characters.h"

#include <QList>

#include <gtest/gtest.h>

namespace {

const QString accented = QStringLiteral("e\u0301");          // e + combining acute: one character
const QString flag = QStringLiteral("\U0001F1F3\U0001F1F4"); // two regional indicators: one flag
const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"); // joined emoji

TEST(TextCharacters, CountsWhatTheUserSees)
{
    EXPECT_EQ(TextCharacters::count(QString()), 0);
    EXPECT_EQ(TextCharacters::count(QStringLiteral("abc")), 3);
    EXPECT_EQ(TextCharacters::count(accented + flag + family + QStringLiteral("\r\n")), 4);
}

TEST(TextCharacters, CutsNeverSplitACharacter)
{
    struct Case {
        QString text;
        qsizetype limit;
        QString kept;
    };
    const QList<Case> cases{
        {QStringLiteral("abc"), 2, QStringLiteral("ab")},
        {QStringLiteral("abc"), 3, QStringLiteral("abc")},
        {QStringLiteral("abc"), 10, QStringLiteral("abc")},
        {QStringLiteral("abc"), 0, QString()},
        {QStringLiteral("abc"), -1, QString()},
        {QString(), 4, QString()},
        {accented + flag + family, 1, accented},
        {accented + flag + family, 2, accented + flag},
        {family + QStringLiteral("x"), 1, family},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextCharacters::leading(c.text, c.limit), c.kept) << c.text.toStdString() << " " << c.limit;
}

TEST(TextCharacters, TheHundredAndTwentyFirstEmojiIsDropped)
{
    QString text;
    for (int i = 0; i < 121; ++i)
        text += flag;
    const QString kept = TextCharacters::leading(text, 120);
    EXPECT_EQ(TextCharacters::count(kept), 120);
    EXPECT_EQ(kept.size(), 120 * 4) << "each flag is four UTF-16 units";
}

} // namespace

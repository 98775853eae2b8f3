#include "library/capture_names.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// 2026-03-01 14:05:09 local time, whatever zone the machine is in.
QDateTime sampleDate()
{
    return QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9, 500), Qt::LocalTime).toUTC();
}

TEST(CaptureNames, ScreenshotNameUsesLocalTimeAndFixedPattern)
{
    EXPECT_EQ(CaptureNames::screenshotName(sampleDate()), "Screenshot 2026-03-01 at 14.05.09");
}

TEST(CaptureNames, ScreenshotBaseName)
{
    const QDateTime now = sampleDate();
    struct Case {
        std::optional<QString> given;
        QString expected;
    } cases[] = {
        {std::nullopt, "Screenshot 2026-03-01 at 14.05.09"},
        {QString("a/b/c"), "a-b-c"},
        {QString("Plan: v2 \\ draft"), "Plan: v2 \\ draft"}, // only "/" changes
        {QString(""), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureNames::screenshotBaseName(c.given, now), c.expected) << c.expected.toStdString();
}

TEST(CaptureNames, PackageName)
{
    const QDateTime date = sampleDate();
    const QString dated = "Recording 2026-03-01 at 14.05.09.kelvoranrecording";
    struct Case {
        QString name;
        QString expected;
    } cases[] = {
        {QString::fromUtf8("Recording \u00B7 14:05"), dated},
        {"Demo", "Demo.kelvoranrecording"},
        {"a/b:c", "a b c.kelvoranrecording"},
        {"  line\none\r ", "line one.kelvoranrecording"},
        {"     ", dated},
        {"", dated},
        {".hidden", dated},
        {"/.x", dated}, // "/" becomes a space, trimmed away, leaving a leading "."
        {"..", dated},
        {"Recording 7", "Recording 7.kelvoranrecording"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureNames::packageName(c.name, date), c.expected) << c.name.toStdString();
}

TEST(CaptureNames, PackageNameKeepsAtMost120Characters)
{
    const QDateTime date = sampleDate();
    EXPECT_EQ(CaptureNames::packageName(QString(130, 'x'), date), QString(120, 'x') + ".kelvoranrecording");
    EXPECT_EQ(CaptureNames::packageName(QString(120, 'y'), date), QString(120, 'y') + ".kelvoranrecording");
    // Characters, not UTF-16 units or bytes: each family emoji is one character.
    QString family = QString::fromUtf8("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    QString longName;
    for (int i = 0; i < 125; ++i)
        longName += family;
    QString expected;
    for (int i = 0; i < 120; ++i)
        expected += family;
    EXPECT_EQ(CaptureNames::packageName(longName, date), expected + ".kelvoranrecording");
}

TEST(CaptureNames, PlainFileNames)
{
    struct Case {
        QString name;
        bool plain;
    } cases[] = {
        {"screen.mov", true}, {"..x", true},
        {"a b", true},        {"", false},
        {".", false},         {"..", false},
        {"a/b", false},       {"/etc/passwd", false},
        {"../x", false},      {QString("a") + QChar(u'\0') + "b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureNames::isPlainFileName(c.name), c.plain) << c.name.toStdString();
}

} // namespace

// Quiet texts take a colour derived from the scheme's text colour, readable in light and dark
// schemes, and follow the desktop when its scheme changes.
#include "widgets/secondary_text.h"

#include "support/event_wait.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

QPalette scheme(QColor window, QColor text)
{
    QPalette p(window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, QColor(0, 0, 0, 0x80)); // as Qt reads many desktop schemes
    return p;
}

TEST(SecondaryText, IsReadableAndQuieterThanTextInEveryScheme)
{
    const struct {
        const char* what;
        QColor window, text;
    } schemes[] = {
        {"Qt's light", QColor(0xef, 0xef, 0xef), Qt::black},
        {"a dark KDE scheme", QColor(0x31, 0x36, 0x3b), QColor(0xef, 0xf0, 0xf1)},
        {"a dark GNOME-like scheme", QColor(0x24, 0x24, 0x24), Qt::white},
        {"solarized light", QColor(0xfd, 0xf6, 0xe3), QColor(0x58, 0x6e, 0x75)},
        {"a blue dark scheme", QColor(0x1e, 0x22, 0x33), QColor(0xdd, 0xe3, 0xf0)},
    };
    for (const auto& s : schemes) {
        SCOPED_TRACE(s.what);
        const QPalette applied = SecondaryText::applied(scheme(s.window, s.text));
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            const QColor quiet = applied.color(group, QPalette::PlaceholderText);
            EXPECT_EQ(quiet.alpha(), 255);
            EXPECT_GE(SecondaryText::contrast(quiet, s.window), 4.5) << quiet.name().toStdString();
            EXPECT_LE(SecondaryText::contrast(quiet, s.window), SecondaryText::contrast(s.text, s.window));
        }
    }
    EXPECT_NEAR(SecondaryText::contrast(Qt::black, Qt::white), 21, 1e-9);
    EXPECT_NEAR(SecondaryText::contrast(Qt::white, Qt::white), 1, 1e-9);
}

TEST(SecondaryText, FollowsTheDesktopWhenItsSchemeChanges)
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(scheme(QColor(0xef, 0xef, 0xef), Qt::black));
    SecondaryText::follow(*qApp);
    EXPECT_EQ(QApplication::palette().color(QPalette::PlaceholderText),
              SecondaryText::color(QApplication::palette()));

    // The desktop turns dark and hands over its own placeholder colour.
    const QPalette dark = scheme(QColor(0x31, 0x36, 0x3b), QColor(0xef, 0xf0, 0xf1));
    QApplication::setPalette(dark);
    EXPECT_TRUE(waitUntil([&] {
        return QApplication::palette().color(QPalette::PlaceholderText) == SecondaryText::color(dark);
    })) << QApplication::palette().color(QPalette::PlaceholderText).name(QColor::HexArgb).toStdString();
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), dark.color(QPalette::Window));

    delete qApp->findChild<QObject*>("secondaryTextFollower");
    QApplication::setPalette(before);
}

} // namespace

// The floating panel under a button: where it appears, what closes it, and how it follows
// its content.
#include "widgets/popover_panel.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Opener {
    Opener()
    {
        window.resize(400, 300);
        anchor = new QPushButton(QStringLiteral("Open"), &window);
        anchor->setGeometry(150, 20, 100, 30);
        content = new QWidget;
        content->setFixedWidth(240);
        auto* column = new QVBoxLayout(content);
        text = new QLabel(QStringLiteral("Short"), content);
        text->setWordWrap(true);
        column->addWidget(text);
        button = new QPushButton(QStringLiteral("Inside"), content);
        column->addWidget(button);
        panel = new PopoverPanel(anchor, content);
        QObject::connect(panel, &PopoverPanel::dismissed, [this] { ++dismissals; });
        window.show();
    }
    void open()
    {
        panel->popUp();
        ASSERT_TRUE(panel->isVisible());
    }
    QRect frame() const { return QRect(panel->pos(), panel->size()); }
    QRect anchorFrame() const { return QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()); }

    QWidget window;
    QPushButton* anchor;
    QWidget* content;
    QLabel* text;
    QPushButton* button;
    PopoverPanel* panel;
    int dismissals = 0;
};

TEST(PopoverPanel, HangsBelowItsAnchorAndStaysOnTheScreen)
{
    Opener o;
    const QRect room = o.anchor->screen()->availableGeometry();
    struct Case {
        const char* where;
        QPoint window;
        bool above;
    };
    const QList<Case> cases{
        {"middle", QPoint(room.center().x() - 200, room.top() + 50), false},
        {"right edge", QPoint(room.right() - 260, room.top() + 50), false},
        {"left edge", QPoint(room.left() - 150, room.top() + 50), false},
        {"bottom", QPoint(room.center().x() - 200, room.bottom() - 60), true},
    };
    for (const Case& c : cases) {
        o.window.move(c.window);
        QApplication::processEvents();
        o.open();
        const QRect frame = o.frame();
        const QRect anchor = o.anchorFrame();
        EXPECT_TRUE(room.contains(frame)) << c.where;
        if (c.above)
            EXPECT_EQ(frame.bottom(), anchor.top() - 4) << c.where;
        else
            EXPECT_EQ(frame.top(), anchor.bottom() + 1 + 4) << c.where;
        if (room.contains(QRect(anchor.center().x() - frame.width() / 2, room.top(), frame.width(), 1))) {
            EXPECT_LE(std::abs(frame.center().x() - anchor.center().x()), 1) << c.where;
        }
        o.panel->hide();
    }
    EXPECT_EQ(o.dismissals, int(cases.size()));
}

TEST(PopoverPanel, ClosesOnEscapeAndOnPressesOutsideButNotInItsOwnWindows)
{
    Opener o;
    o.open();
    // Inside, on the anchor (its button toggles the panel itself) and in a window opened from
    // inside: the panel stays.
    QTest::mouseClick(o.button, Qt::LeftButton);
    QTest::mouseClick(o.anchor, Qt::LeftButton);
    QDialog chooser(o.button);
    chooser.resize(200, 100);
    chooser.show();
    QTest::mouseClick(&chooser, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(o.panel->isVisible());
    // Escape in that window closes it first.
    QTest::keyClick(&chooser, Qt::Key_Escape);
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_TRUE(o.panel->isVisible());
    EXPECT_EQ(o.dismissals, 0);

    // Escape wherever the keyboard is, a press elsewhere, and the anchor going away.
    struct Case {
        const char* what;
        std::function<void()> act;
    };
    const QList<Case> cases{
        {"escape inside", [&] { QTest::keyClick(o.button, Qt::Key_Escape); }},
        {"escape in the window", [&] { QTest::keyClick(&o.window, Qt::Key_Escape); }},
        {"press in the window", [&] { QTest::mouseClick(&o.window, Qt::LeftButton, {}, QPoint(5, 290)); }},
        {"anchor hidden", [&] { o.anchor->hide(); }},
    };
    for (const Case& c : cases) {
        o.anchor->show();
        o.open();
        const int before = o.dismissals;
        c.act();
        EXPECT_FALSE(o.panel->isVisible()) << c.what;
        EXPECT_EQ(o.dismissals, before + 1) << c.what;
    }
}

TEST(PopoverPanel, FollowsItsContentIncludingWrappedText)
{
    Opener o;
    o.window.move(o.anchor->screen()->availableGeometry().topLeft() + QPoint(100, 50));
    o.open();
    const QSize small = o.panel->size();
    EXPECT_EQ(small.width(), 240 + 2 * o.panel->frameWidth());
    const QPoint corner = o.panel->pos();

    // Many lines at the content's width: the whole text shows, and the panel stays put.
    o.text->setText(QString(40, QLatin1Char(' ')).replace(QLatin1Char(' '), QStringLiteral("word ")));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_GE(o.text->height(), o.text->heightForWidth(o.text->width()));
    EXPECT_GT(o.text->height(), 4 * o.text->fontMetrics().height());
    EXPECT_GT(o.panel->height(), small.height() + 3 * o.text->fontMetrics().height());
    EXPECT_EQ(o.panel->width(), small.width());
    EXPECT_EQ(o.panel->pos(), corner);

    // Back to short, and a row hidden: it shrinks again.
    o.text->setText(QStringLiteral("Short"));
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(o.panel->size(), small);
    o.button->hide();
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_LT(o.panel->height(), small.height());
}

TEST(PopoverPanel, TakesTheLookOfTheWindowThatOpensIt)
{
    Opener o;
    QPalette dark = o.window.palette();
    dark.setColor(QPalette::Window, QColor(0x20, 0x24, 0x2D));
    dark.setColor(QPalette::WindowText, Qt::white);
    o.window.setPalette(dark);
    o.open();
    EXPECT_EQ(o.panel->palette().color(QPalette::Window), QColor(0x20, 0x24, 0x2D));
    EXPECT_EQ(o.text->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_EQ(o.panel->parentWidget(), &o.window);
}

} // namespace

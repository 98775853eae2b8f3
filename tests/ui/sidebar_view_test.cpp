// The sidebar's pages as assistive technology sees them: buttons whose default action opens
// the page, so a screen reader can move between pages.
#include "ui/sidebar_view.h"

#include "support/event_wait.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(SidebarView, EachPageOpensByItsAccessibleDefaultAction)
{
    SidebarView sidebar;
    sidebar.show();
    QStringList chosen;
    QObject::connect(&sidebar, &SidebarView::pageChosen, [&](const QString& key) {
        chosen.append(key);
        sidebar.setHighlighted(key); // as the model answers
    });
    sidebar.setHighlighted("capture");
    for (const QString key : {"library", "guides", "favorites", "capture"}) {
        SCOPED_TRACE(key.toStdString());
        QPushButton* button = sidebar.pageButton(key);
        ASSERT_NE(button, nullptr);
        QAccessibleInterface* page = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->role(), QAccessible::Button) << "not a check box or toggle";
        EXPECT_FALSE(page->state().checkable);
        ASSERT_NE(page->actionInterface(), nullptr);
        const QStringList actions = page->actionInterface()->actionNames();
        ASSERT_FALSE(actions.isEmpty());
        EXPECT_EQ(actions.first(), QAccessibleActionInterface::pressAction());
        chosen.clear();
        page->actionInterface()->doAction(actions.first());
        ASSERT_TRUE(waitUntil([&] { return !chosen.isEmpty(); }));
        EXPECT_EQ(chosen, QStringList{key});
        EXPECT_EQ(sidebar.highlighted(), key);
        EXPECT_EQ(page->text(QAccessible::Description), "Current page");
    }
    if (qEnvironmentVariableIsSet("KELVORAN_SNAPSHOTS"))
        sidebar.grab().save(qEnvironmentVariable("KELVORAN_SNAPSHOTS") + "/sidebar.png");
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(sidebar.pageButton("library"))
                    ->text(QAccessible::Description)
                    .isEmpty());
}

} // namespace

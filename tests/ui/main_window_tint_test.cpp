#include "ui/main_window_tint.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(MainWindowTint, ReachesEveryControlInside)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    applyTint(window);
    EXPECT_EQ(kelvoranTint().name(), "#5c66e8");
    EXPECT_EQ(field->palette().color(QPalette::Active, QPalette::Highlight), kelvoranTint());
    EXPECT_EQ(field->palette().color(QPalette::Inactive, QPalette::Link), kelvoranTint());
    // A control added later takes it too.
    auto* later = new QLineEdit(&window);
    EXPECT_EQ(later->palette().color(QPalette::Active, QPalette::Highlight), kelvoranTint());
}

} // namespace

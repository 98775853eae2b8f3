// A tool tip shows its text as written, read from the tip on screen as a user reads it.
#include "widgets/plain_tool_tip.h"

#include "support/shown_text.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(PlainToolTip, ShowsTheTextAsWritten)
{
    QWidget widget;
    widget.resize(200, 100);
    widget.show();
    const QString texts[] = {
        // Texts Qt would take for HTML: their white space as much as their tags.
        QStringLiteral("<b>two  spaces</b>"),
        QStringLiteral("   <i>leading</i> spaces"),
        QStringLiteral("<b>a\ttab</b> and\t\ttwo"),
        QStringLiteral("<p>one line\nthe next</p>"),
        QStringLiteral("<u>a paragraph</u>\n\n\nafter two blank lines"),
        QStringLiteral("<b>trailing</b> spaces   "),
        QStringLiteral("Tom & \"Jerry\" <img src=\"missing.png\"> &amp; &lt;"),
        // A text that does not look like HTML is shown as it is already.
        QStringLiteral("plain  text\twith\n  its spaces"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        widget.setToolTip(plainToolTip(text));
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), widget.mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(&widget, &help);
        // Shown at once: the help event shows the tip as it is sent.
        EXPECT_EQ(shownToolTip().value_or(QStringLiteral("(no tip)")).toStdString(), text.toStdString());
        QToolTip::hideText();
    }
}

} // namespace

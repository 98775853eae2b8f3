#include "widgets/plain_tool_tip.h"

#include <QTextDocument>

QString plainToolTip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // A paragraph that keeps white space as written: repeated and leading spaces, tabs and
    // line breaks show as in the text, and a long tip still wraps.
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

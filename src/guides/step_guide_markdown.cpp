#include "guides/step_guide.h"

#include <QStringList>

QString StepGuide::markdownEscaped(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('['), QStringLiteral("\\["));
    out.replace(QLatin1Char(']'), QStringLiteral("\\]"));
    out.replace(QLatin1Char('*'), QStringLiteral("\\*"));
    out.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    out.replace(QLatin1Char('`'), QStringLiteral("\\`"));
    // Every line ending CommonMark knows becomes one space, so a pasted text cannot open a
    // heading, a list or a code block inside a step.
    out.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar end : {QChar(u'\n'), QChar(u'\r'), QChar(0x2028), QChar(0x2029)})
        out.replace(end, QLatin1Char(' '));
    return out;
}

QString StepGuide::markdown() const
{
    QStringList blocks;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString n = QString::number(i + 1);
        blocks << QStringLiteral("## Step ") + n + QStringLiteral("\n\n") + markdownEscaped(steps[i].instruction)
                      + QStringLiteral("\n\n![Step ") + n + QStringLiteral("](step-") + n + QStringLiteral(".png)\n");
    }
    return QStringLiteral("# ") + markdownEscaped(title) + QStringLiteral("\n\n") + blocks.join(QLatin1Char('\n'));
}

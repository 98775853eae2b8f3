#pragma once

// What a label or a tool tip shows, read as a user reads it: a plain-text label shows its
// text as it is; a rich one, or an automatic one whose text looks like HTML, shows the
// document Qt makes of it. Both are drawn first, which is when Qt loads the pictures a
// document names.

#include <QApplication>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTextDocument>

#include <optional>

inline QString shownText(const QString& text, Qt::TextFormat format)
{
    const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    if (!rich)
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

inline QString shownText(QLabel* label)
{
    label->grab();
    return shownText(label->text(), label->textFormat());
}

// The tool tip on screen, or nothing when none is.
inline std::optional<QString> shownToolTip()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* tip = qobject_cast<QLabel*>(widget);
        if (tip && tip->objectName() == QLatin1String("qtooltip_label") && tip->isVisible())
            return shownText(tip);
    }
    return std::nullopt;
}

// Texts from elsewhere that look like HTML, each to be shown as written: a picture that names
// `trap` (a pipe the test watches), a tag, and an ampersand with quotes.
inline QStringList textsThatLookLikeHtml(const QString& trap)
{
    return {QStringLiteral("<img src=\"") + trap + QStringLiteral("\">"), QStringLiteral("<b>x</b>"),
            QStringLiteral("Tom & \"Jerry\"")};
}

#include "widgets/sheet_text.h"

#include <QApplication>
#include <QLabel>

namespace SheetText {

void setStyle(QWidget* widget, Style style)
{
    QFont font = QApplication::font();
    const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10;
    switch (style) {
    case Style::body:
        break;
    case Style::caption:
        font.setPointSizeF(base * 0.88);
        break;
    case Style::headline:
        font.setBold(true);
        break;
    case Style::title:
        font.setPointSizeF(base * 1.55);
        font.setBold(true);
        break;
    case Style::title2:
        font.setPointSizeF(base * 1.3);
        font.setBold(true);
        break;
    }
    widget->setFont(font);
}

QLabel* label(const QString& text, Style style, bool secondary, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setStyle(label, style);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace SheetText

#include "ui/main_window_tint.h"

#include <QPalette>
#include <QWidget>

QColor kelvoranTint()
{
    return QColor::fromRgbF(0.36f, 0.40f, 0.91f, 1.0f);
}

void applyTint(QWidget& window)
{
    QPalette palette = window.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::Link})
            palette.setColor(group, role, kelvoranTint());
    palette.setColor(QPalette::All, QPalette::HighlightedText, Qt::white);
    window.setPalette(palette);
}

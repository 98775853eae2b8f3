#include "widgets/tint_panel.h"

#include <QPainter>
#include <QPainterPath>

void TintPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The placeholder colour stands for the quaternary label colour at half its strength.
    QColor fill = palette().color(QPalette::PlaceholderText);
    fill.setAlphaF(fill.alphaF() * 0.5 * 0.2);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.fillPath(path, fill);
}

#include "timeline/row_separator_view.h"

#include <QPainter>

RowSeparatorView::RowSeparatorView(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void RowSeparatorView::paintEvent(QPaintEvent*)
{
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.18);
    QPainter(this).fillRect(rect(), line);
}

#pragma once

// Small pictures and annotations shared by the renderer tests.

#include "model/markup.h"

#include <QImage>
#include <QList>
#include <QPointF>
#include <QString>

namespace Scenes {

// A light screen-like picture: a title bar, lines of "text", a blue panel and a red dot,
// drawn for any size from one 240 x 160 design.
QImage backdrop(int width, int height);

// Every pixel's colour tells its position: red = x, green = y (both modulo 256), blue 90.
QImage coordinates(int width, int height);

Markup mark(MarkupTool tool, QList<QPointF> points, QString color = QStringLiteral("E5322D"),
            double width = Markup::defaultWidth);

} // namespace Scenes

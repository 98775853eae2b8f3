#include "scenes.h"

#include <QPainter>

namespace Scenes {

QImage backdrop(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xEE, 0xF1, 0xF5));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(width / 240.0, height / 160.0);
    p.fillRect(QRectF(0, 0, 240, 18), QColor(0x2B, 0x30, 0x3B));
    for (int line = 0; line < 8; ++line) {
        const double length = 60 + (line * 37) % 90;
        p.fillRect(QRectF(14, 30 + line * 14, length, 5), QColor(0x44, 0x4A, 0x55));
    }
    p.fillRect(QRectF(160, 34, 64, 52), QColor(0x3D, 0x7E, 0xE0));
    p.setBrush(QColor(0xE0, 0x4B, 0x3D));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(192, 122), 18, 18);
    return image;
}

QImage coordinates(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 90));
    return image;
}

Markup mark(MarkupTool tool, QList<QPointF> points, QString color, double width)
{
    return Markup(tool, std::move(points), QString(), std::move(color), width);
}

} // namespace Scenes

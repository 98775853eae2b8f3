#include "recognition/rendered_text.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cstdlib>

RenderedText::RenderedText(QSize size, QColor background) : image(size, QImage::Format_RGB32)
{
    image.fill(background);
}

void RenderedText::write(QPoint origin, const QString& text, int pixelSize, QColor ink, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(origin, text);
    lines.append({text, QFontMetrics(font).tightBoundingRect(text).translated(origin)});
}

QImage canvas(int w, int h, QColor fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

bool nearlySame(const QRect& a, const QRect& b, int pixels)
{
    return std::abs(a.left() - b.left()) <= pixels && std::abs(a.top() - b.top()) <= pixels
           && std::abs(a.right() - b.right()) <= pixels && std::abs(a.bottom() - b.bottom()) <= pixels;
}

#include "support/review_screenshot.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace ReviewScreenshot {

namespace {

QRectF px(const QRectF& r, const QSizeF& size)
{
    return {r.x() * size.width(), r.y() * size.height(), r.width() * size.width(), r.height() * size.height()};
}

void text(QPainter& p, const QRectF& where, const QSizeF& size, const QString& line, int pixels, bool bold = false)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    p.setFont(font);
    p.drawText(px(where, size), Qt::AlignLeft | Qt::AlignVCenter, line);
}

} // namespace

QImage picture()
{
    QImage image(640, 400, QImage::Format_ARGB32);
    image.fill(QColor(0xF7F7F9));
    const QSizeF size = image.size();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(0, 0, 160, 400), QColor(0xE9EAEE));
    p.setPen(QColor(0x3A3F4B));
    for (int i = 0; i < 5; ++i)
        text(p, QRectF(0.04, 0.06 + i * 0.08, 0.2, 0.05), size, QStringLiteral("Section %1").arg(i + 1), 13);
    p.setPen(QColor(0x20242D));
    text(p, title, size, QStringLiteral("Account settings"), 20, true);
    text(p, email, size, QStringLiteral("robin.ash@example.org"), 15);
    text(p, phone, size, QStringLiteral("555-201-7788"), 15);
    for (const auto& [card, icon, cardText, colour, label] :
         {std::tuple{leftCard, leftIcon, leftCardText, QColor(0x2F7DE1), QStringLiteral("Storage plan")},
          std::tuple{rightCard, rightIcon, rightCardText, QColor(0xE0565B), QStringLiteral("Backups")}}) {
        QPainterPath path;
        path.addRoundedRect(px(card, size), 8, 8);
        p.fillPath(path, Qt::white);
        p.setPen(QColor(0xD5D8DF));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(px(icon, size));
        p.setPen(QColor(0x20242D));
        text(p, cardText, size, label, 14);
    }
    p.setPen(QColor(0x6B7080));
    text(p, footer, size, QStringLiteral("Last synced two minutes ago"), 13);
    return image;
}

} // namespace ReviewScreenshot

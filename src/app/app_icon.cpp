#include "app/app_icon.h"

#include <QPainter>
#include <QPixmap>

QIcon kelvoranIcon()
{
    QIcon icon;
    for (int size : {16, 22, 32, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal m = size * 0.08;
        const QRectF frame(m, m, size - 2 * m, size - 2 * m);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFF, 0x65, 0x4F));
        p.drawRoundedRect(frame, size * 0.22, size * 0.22);
        // A viewfinder: four corner brackets around a dot.
        QPen pen(Qt::white, qMax(1.0, size * 0.07), Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        const QRectF in = frame.adjusted(size * 0.2, size * 0.2, -size * 0.2, -size * 0.2);
        const qreal arm = in.width() * 0.3;
        for (const QPointF& c : {in.topLeft(), in.topRight(), in.bottomLeft(), in.bottomRight()}) {
            const qreal dx = c.x() < in.center().x() ? arm : -arm;
            const qreal dy = c.y() < in.center().y() ? arm : -arm;
            p.drawLine(c, c + QPointF(dx, 0));
            p.drawLine(c, c + QPointF(0, dy));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(in.center(), in.width() * 0.12, in.width() * 0.12);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

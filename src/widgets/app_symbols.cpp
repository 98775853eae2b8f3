#include "widgets/app_symbols.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

using Draw = std::function<void(QPainter&)>;

QPointF onCircle(QPointF centre, double radius, double degrees)
{
    const double a = degrees * std::numbers::pi / 180;
    return centre + QPointF(radius * std::cos(a), radius * std::sin(a));
}

void camera(QPainter& p)
{
    p.drawRoundedRect(QRectF(2.5, 6, 15, 10.5), 2, 2);
    p.drawPolyline(QPolygonF{{7, 6}, {8.2, 3.8}, {11.8, 3.8}, {13, 6}});
    p.drawEllipse(QPointF(10, 11.2), 3, 3);
}

void video(QPainter& p)
{
    p.drawRoundedRect(QRectF(2, 5.5, 11, 9), 2, 2);
    p.drawPolygon(QPolygonF{{13, 9}, {18, 6}, {18, 14}, {13, 11}});
}

void recordCircle(QPainter& p)
{
    p.drawEllipse(QPointF(10, 10), 7.5, 7.5);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(10, 10), 3.5, 3.5);
}

void grid(QPainter& p)
{
    for (const QPointF corner : {QPointF(3, 3), QPointF(11, 3), QPointF(3, 11), QPointF(11, 11)})
        p.drawRoundedRect(QRectF(corner, QSizeF(6, 6)), 1.2, 1.2);
}

void numberedList(QPainter& p)
{
    for (int i = 0; i < 3; ++i) {
        const double y = 4.5 + i * 5.5;
        p.drawLine(QPointF(8, y), QPointF(17.5, y));
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(3.8, y), 1.1, 1.1);
        p.setBrush(Qt::NoBrush);
    }
}

void star(QPainter& p)
{
    QPolygonF points;
    for (int i = 0; i < 10; ++i)
        points << onCircle(QPointF(10, 10.6), i % 2 ? 3.4 : 8, -90 + i * 36);
    p.drawPolygon(points);
}

void questionMark(QPainter& p)
{
    p.drawEllipse(QPointF(10, 10), 7.5, 7.5);
    QPainterPath hook;
    hook.moveTo(7.6, 7.8);
    hook.cubicTo(QPointF(7.6, 5.2), QPointF(12.6, 5.2), QPointF(12.4, 7.9));
    hook.cubicTo(QPointF(12.3, 9.7), QPointF(10, 9.6), QPointF(10, 11.6));
    p.drawPath(hook);
    p.setBrush(Qt::black);
    p.drawEllipse(QPointF(10, 14.2), 0.6, 0.6);
}

void uTurn(QPainter& p, bool forward)
{
    if (forward) {
        p.translate(20, 0);
        p.scale(-1, 1);
    }
    QPainterPath turn;
    turn.moveTo(4, 8);
    turn.lineTo(12.5, 8);
    turn.cubicTo(QPointF(19, 8), QPointF(19, 16.5), QPointF(12.5, 16.5));
    turn.lineTo(8, 16.5);
    p.drawPath(turn);
    p.drawPolyline(QPolygonF{{7.5, 4.5}, {4, 8}, {7.5, 11.5}});
}

void gear(QPainter& p)
{
    const QPointF centre(10, 10);
    p.drawEllipse(centre, 5.2, 5.2);
    p.drawEllipse(centre, 2.2, 2.2);
    for (int i = 0; i < 8; ++i)
        p.drawLine(onCircle(centre, 5.2, i * 45), onCircle(centre, 7.8, i * 45));
}

void clockwise(QPainter& p)
{
    p.drawArc(QRectF(3.5, 3.5, 13, 13), 60 * 16, -300 * 16);
    const QPointF end = onCircle(QPointF(10, 10), 6.5, -60);
    p.drawPolyline(QPolygonF{end + QPointF(-3.4, -0.6), end, end + QPointF(0.4, -3.4)});
}

void downToLine(QPainter& p)
{
    p.drawLine(QPointF(10, 2.5), QPointF(10, 13));
    p.drawPolyline(QPolygonF{{5.5, 8.5}, {10, 13}, {14.5, 8.5}});
    p.drawLine(QPointF(4, 17), QPointF(16, 17));
}

void lock(QPainter& p)
{
    p.drawRoundedRect(QRectF(4, 9, 12, 8.5), 1.8, 1.8);
    p.drawArc(QRectF(6.5, 3, 7, 9), 0, 180 * 16);
    p.drawLine(QPointF(6.5, 7.5), QPointF(6.5, 9));
    p.drawLine(QPointF(13.5, 7.5), QPointF(13.5, 9));
}

void microphone(QPainter& p)
{
    p.drawRoundedRect(QRectF(7.5, 2.5, 5, 9.5), 2.5, 2.5);
    p.drawArc(QRectF(4.5, 5, 11, 10), 180 * 16, 180 * 16);
    p.drawLine(QPointF(10, 15), QPointF(10, 17.5));
    p.drawLine(QPointF(7, 17.5), QPointF(13, 17.5));
}

void speaker(QPainter& p)
{
    p.drawPolygon(QPolygonF{{2.5, 7.5}, {6, 7.5}, {10, 4}, {10, 16}, {6, 12.5}, {2.5, 12.5}});
    p.drawArc(QRectF(8, 6.5, 6, 7), -50 * 16, 100 * 16);
    p.drawArc(QRectF(8, 3.5, 10, 13), -50 * 16, 100 * 16);
}

void webCamera(QPainter& p)
{
    p.drawEllipse(QPointF(10, 8.5), 6, 6);
    p.drawEllipse(QPointF(10, 8.5), 2.2, 2.2);
    p.drawLine(QPointF(10, 14.5), QPointF(10, 17));
    p.drawLine(QPointF(6, 17.5), QPointF(14, 17.5));
}

void chevronLeft(QPainter& p)
{
    p.drawPolyline(QPolygonF{{12.5, 3.5}, {6, 10}, {12.5, 16.5}});
}

void richTextDocument(QPainter& p)
{
    p.drawPolygon(QPolygonF{{4.5, 2.5}, {12, 2.5}, {15.5, 6}, {15.5, 17.5}, {4.5, 17.5}});
    p.drawPolyline(QPolygonF{{12, 2.5}, {12, 6}, {15.5, 6}});
    for (const double y : {9.0, 12.0, 15.0})
        p.drawLine(QPointF(7, y), QPointF(13, y));
}

void ellipsis(QPainter& p)
{
    p.setBrush(Qt::black);
    for (const double x : {4.5, 10.0, 15.5})
        p.drawEllipse(QPointF(x, 10), 1.4, 1.4);
}

} // namespace

namespace AppSymbols {

std::function<void(QPainter&)> drawing(const QString& name)
{
    static const QHash<QString, Draw> table{
        {QStringLiteral("camera"), camera},
        {QStringLiteral("video"), video},
        {QStringLiteral("record.circle"), recordCircle},
        {QStringLiteral("square.grid.2x2"), grid},
        {QStringLiteral("list.number"), numberedList},
        {QStringLiteral("star"), star},
        {QStringLiteral("questionmark.circle"), questionMark},
        {QStringLiteral("arrow.uturn.backward"), [](QPainter& p) { uTurn(p, false); }},
        {QStringLiteral("arrow.uturn.forward"), [](QPainter& p) { uTurn(p, true); }},
        {QStringLiteral("gearshape"), gear},
        {QStringLiteral("arrow.clockwise"), clockwise},
        {QStringLiteral("arrow.down.to.line"), downToLine},
        {QStringLiteral("lock"), lock},
        {QStringLiteral("mic"), microphone},
        {QStringLiteral("speaker.wave.2"), speaker},
        {QStringLiteral("web.camera"), webCamera},
        {QStringLiteral("chevron.left"), chevronLeft},
        {QStringLiteral("doc.richtext"), richTextDocument},
        {QStringLiteral("ellipsis"), ellipsis},
    };
    return table.value(name);
}

} // namespace AppSymbols

#include "widgets/palette_icon_editor_symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace {

using Draw = std::function<void(QPainter&)>;

// Two corner arrows along the diagonal: pointing out (expand) or in (restore).
void diagonalArrows(QPainter& p, bool outward)
{
    const QPointF a(4, 16), b(16, 4);
    if (outward) {
        p.drawLine(QPointF(4, 16), QPointF(8.5, 11.5));
        p.drawPolyline(QPolygonF{{4, 11}, {4, 16}, {9, 16}});
        p.drawLine(QPointF(16, 4), QPointF(11.5, 8.5));
        p.drawPolyline(QPolygonF{{11, 4}, {16, 4}, {16, 9}});
    } else {
        p.drawLine(a, QPointF(8.5, 11.5));
        p.drawPolyline(QPolygonF{{4.5, 11.5}, {8.5, 11.5}, {8.5, 15.5}});
        p.drawLine(b, QPointF(11.5, 8.5));
        p.drawPolyline(QPolygonF{{11.5, 4.5}, {11.5, 8.5}, {15.5, 8.5}});
    }
}

} // namespace

namespace PaletteIconDrawings {

std::function<void(QPainter&)> videoEditor(const QString& name)
{
    if (name == QLatin1String("arrow.up.left.and.arrow.down.right"))
        return [](QPainter& p) { diagonalArrows(p, true); };
    if (name == QLatin1String("arrow.down.right.and.arrow.up.left"))
        return [](QPainter& p) { diagonalArrows(p, false); };
    if (name == QLatin1String("rectangle.bottomthird.inset.filled"))
        return [](QPainter& p) {
            p.drawRoundedRect(QRectF(2.5, 4, 15, 12), 2, 2);
            p.fillRect(QRectF(4.5, 11.5, 11, 3), Qt::black);
        };
    if (name == QLatin1String("sidebar.right"))
        return [](QPainter& p) {
            p.drawRoundedRect(QRectF(2.5, 4, 15, 12), 2, 2);
            p.drawLine(QPointF(12.5, 4), QPointF(12.5, 16));
            p.drawLine(QPointF(14.3, 7), QPointF(15.7, 7));
            p.drawLine(QPointF(14.3, 9.5), QPointF(15.7, 9.5));
        };
    if (name == QLatin1String("folder"))
        return [](QPainter& p) {
            p.drawPolygon(QPolygonF{{2.5, 5}, {8, 5}, {9.5, 7}, {17.5, 7}, {17.5, 16}, {2.5, 16}});
            p.drawLine(QPointF(2.5, 9), QPointF(17.5, 9));
        };
    if (name == QLatin1String("rectangle.on.rectangle"))
        return [](QPainter& p) {
            p.drawRoundedRect(QRectF(6, 3, 11.5, 9), 1.5, 1.5);
            p.drawPolyline(QPolygonF{{4, 6}, {2.5, 6}, {2.5, 17}, {14, 17}, {14, 14.5}});
        };
    if (name == QLatin1String("waveform"))
        return [](QPainter& p) {
            const double heights[] = {3, 7, 12, 6, 14, 9, 4};
            for (int i = 0; i < 7; ++i) {
                const double x = 3.5 + i * 2.2;
                p.drawLine(QPointF(x, 10 - heights[i] / 2), QPointF(x, 10 + heights[i] / 2));
            }
        };
    if (name == QLatin1String("captions.bubble"))
        return [](QPainter& p) {
            QPainterPath bubble;
            bubble.addRoundedRect(QRectF(2.5, 3.5, 15, 11), 2.5, 2.5);
            p.drawPath(bubble);
            p.drawPolyline(QPolygonF{{6, 14.5}, {5.5, 18}, {9.5, 14.5}});
            p.drawLine(QPointF(5.5, 7.5), QPointF(10, 7.5));
            p.drawLine(QPointF(12, 7.5), QPointF(14.5, 7.5));
            p.drawLine(QPointF(5.5, 10.8), QPointF(8, 10.8));
            p.drawLine(QPointF(10, 10.8), QPointF(14.5, 10.8));
        };
    return {};
}

} // namespace PaletteIconDrawings

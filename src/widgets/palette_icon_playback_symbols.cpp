#include "widgets/palette_icon_playback_symbols.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

// A circular arrow with a 5 in it: backward turns anticlockwise from the top.
void skipFive(QPainter& p, bool forward)
{
    const QRectF ring(3, 3.5, 14, 14);
    // Open at the top, on the side the arrow points to.
    p.drawArc(ring, forward ? 60 * 16 : 120 * 16, forward ? 300 * 16 : -300 * 16);
    const double x = forward ? 13.5 : 6.5;
    const double dir = forward ? 1 : -1;
    p.drawPolyline(QPolygonF{{x - dir * 2.5, 1.5}, {x, 3.9}, {x - dir * 2.5, 6.3}});
    QFont small = p.font();
    small.setPixelSize(7);
    small.setBold(true);
    p.setFont(small);
    p.drawText(ring, Qt::AlignCenter, QStringLiteral("5"));
}

} // namespace

namespace PaletteIconDrawings {

std::function<void(QPainter&)> playback(const QString& name)
{
    if (name == QLatin1String("play.fill"))
        return [](QPainter& p) {
            QPainterPath triangle;
            triangle.addPolygon(QPolygonF{{5.5, 3}, {16.5, 10}, {5.5, 17}, {5.5, 3}});
            p.fillPath(triangle, Qt::black);
        };
    if (name == QLatin1String("pause.fill"))
        return [](QPainter& p) {
            p.fillRect(QRectF(5, 3.5, 3.5, 13), Qt::black);
            p.fillRect(QRectF(11.5, 3.5, 3.5, 13), Qt::black);
        };
    if (name == QLatin1String("gobackward.5"))
        return [](QPainter& p) { skipFive(p, false); };
    if (name == QLatin1String("goforward.5"))
        return [](QPainter& p) { skipFive(p, true); };
    return {};
}

} // namespace PaletteIconDrawings

#include "widgets/palette_icon.h"

#include "widgets/app_symbols.h"
#include "widgets/palette_icon_editor_symbols.h"
#include "widgets/palette_icon_playback_symbols.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include <cmath>
#include <functional>

namespace {

using Draw = std::function<void(QPainter&)>;

void magnifier(QPainter& p, bool plus)
{
    p.drawEllipse(QPointF(8.5, 8.5), 5.5, 5.5);
    p.drawLine(QPointF(12.6, 12.6), QPointF(17, 17));
    p.drawLine(QPointF(6, 8.5), QPointF(11, 8.5));
    if (plus)
        p.drawLine(QPointF(8.5, 6), QPointF(8.5, 11));
}

void sparkle(QPainter& p, QPointF c, double r)
{
    QPainterPath star;
    star.moveTo(c.x(), c.y() - r);
    star.quadTo(c, QPointF(c.x() + r, c.y()));
    star.quadTo(c, QPointF(c.x(), c.y() + r));
    star.quadTo(c, QPointF(c.x() - r, c.y()));
    star.quadTo(c, QPointF(c.x(), c.y() - r));
    p.fillPath(star, Qt::black);
}

Draw drawing(const QString& name)
{
    if (Draw symbol = AppSymbols::drawing(name))
        return symbol;
    if (Draw editorSymbol = PaletteIconDrawings::videoEditor(name))
        return editorSymbol;
    if (Draw playbackSymbol = PaletteIconDrawings::playback(name))
        return playbackSymbol;
    if (name == QLatin1String("cursorarrow"))
        return [](QPainter& p) {
            const QPolygonF arrow{{5, 2.5}, {5, 16}, {8.5, 12.5}, {11, 17.5}, {13, 16.5}, {10.5, 11.5}, {15, 11.5}};
            p.drawPolygon(arrow);
        };
    if (name == QLatin1String("cursorarrow.click"))
        return [](QPainter& p) {
            // The pointer with three short rays where it presses.
            const QPolygonF arrow{{8, 6}, {8, 18}, {11, 15}, {13, 19}, {14.8, 18.1}, {12.8, 14.2}, {16.8, 14.2}};
            p.drawPolygon(arrow);
            p.drawLine(QPointF(8, 1.5), QPointF(8, 3.5));
            p.drawLine(QPointF(3.2, 3.6), QPointF(4.6, 5));
            p.drawLine(QPointF(12.8, 3.6), QPointF(11.4, 5));
        };
    if (name == QLatin1String("text.bubble"))
        return [](QPainter& p) {
            QPainterPath bubble;
            bubble.addRoundedRect(QRectF(2.5, 3, 15, 11), 3, 3);
            QPainterPath tail;
            tail.moveTo(5.5, 13);
            tail.lineTo(5.5, 17.5);
            tail.lineTo(10, 13);
            p.drawPath(bubble.united(tail));
            p.drawLine(QPointF(6, 7), QPointF(14, 7));
            p.drawLine(QPointF(6, 10), QPointF(11.5, 10));
        };
    if (name == QLatin1String("arrow.up.right"))
        return [](QPainter& p) {
            p.drawLine(QPointF(4, 16), QPointF(15.5, 4.5));
            p.drawPolyline(QPolygonF{{8, 4.5}, {15.5, 4.5}, {15.5, 12}});
        };
    if (name == QLatin1String("arrow.up") || name == QLatin1String("arrow.down"))
        return [down = name.endsWith(QLatin1String("down"))](QPainter& p) {
            // Drawn upward; the down arrow is the same turned over.
            if (down) {
                p.translate(0, 20);
                p.scale(1, -1);
            }
            p.drawLine(QPointF(10, 16.5), QPointF(10, 3.5));
            p.drawPolyline(QPolygonF{{4.5, 9}, {10, 3.5}, {15.5, 9}});
        };
    if (name == QLatin1String("rectangle"))
        return [](QPainter& p) { p.drawRoundedRect(QRectF(2.5, 5, 15, 10), 1.5, 1.5); };
    if (name == QLatin1String("rectangle.fill"))
        return [](QPainter& p) {
            p.setBrush(Qt::black);
            p.drawRoundedRect(QRectF(2.5, 5, 15, 10), 1.5, 1.5);
        };
    if (name == QLatin1String("circle"))
        return [](QPainter& p) { p.drawEllipse(QPointF(10, 10), 7, 7); };
    if (name == QLatin1String("pencil.tip"))
        return [](QPainter& p) {
            p.drawPolygon(QPolygonF{{4, 16}, {5, 12}, {13.5, 3.5}, {16.5, 6.5}, {8, 15}});
            p.drawLine(QPointF(5, 12), QPointF(8, 15));
        };
    if (name == QLatin1String("highlighter"))
        return [](QPainter& p) {
            p.drawPolygon(QPolygonF{{7, 12}, {13, 3.5}, {16.5, 6}, {10.5, 14.5}});
            p.drawPolygon(QPolygonF{{7, 12}, {10.5, 14.5}, {8.5, 16.5}, {5.5, 14.5}});
            p.drawLine(QPointF(3, 17.5), QPointF(9, 17.5));
        };
    if (name == QLatin1String("textformat"))
        return [](QPainter& p) {
            p.drawPolyline(QPolygonF{{2, 15.5}, {6.5, 4.5}, {11, 15.5}});
            p.drawLine(QPointF(3.8, 11.5), QPointF(9.2, 11.5));
            p.drawEllipse(QPointF(15, 12.8), 2.6, 2.8);
            p.drawLine(QPointF(17.6, 9.5), QPointF(17.6, 15.6));
        };
    if (name == QLatin1String("1.circle"))
        return [](QPainter& p) {
            p.drawEllipse(QPointF(10, 10), 7.5, 7.5);
            p.drawPolyline(QPolygonF{{8, 7.5}, {10.5, 5.5}, {10.5, 14.5}});
        };
    if (name == QLatin1String("drop.halffull"))
        return [](QPainter& p) {
            QPainterPath drop;
            drop.moveTo(10, 2.5);
            drop.cubicTo(QPointF(14, 7.5), QPointF(16, 10), QPointF(16, 12.5));
            drop.cubicTo(QPointF(16, 16), QPointF(13.3, 18), QPointF(10, 18));
            drop.cubicTo(QPointF(6.7, 18), QPointF(4, 16), QPointF(4, 12.5));
            drop.cubicTo(QPointF(4, 10), QPointF(6, 7.5), QPointF(10, 2.5));
            p.drawPath(drop);
            QPainterPath lower;
            lower.addRect(QRectF(0, 11.5, 20, 10));
            p.fillPath(drop.intersected(lower), Qt::black);
        };
    if (name == QLatin1String("plus.magnifyingglass"))
        return [](QPainter& p) { magnifier(p, true); };
    if (name == QLatin1String("minus.magnifyingglass"))
        return [](QPainter& p) { magnifier(p, false); };
    if (name == QLatin1String("rectangle.3.group"))
        return [](QPainter& p) {
            p.drawRoundedRect(QRectF(2.5, 3, 15, 6), 1.2, 1.2);
            p.drawRoundedRect(QRectF(2.5, 11, 6.5, 6), 1.2, 1.2);
            p.drawRoundedRect(QRectF(11, 11, 6.5, 6), 1.2, 1.2);
        };
    if (name == QLatin1String("crop"))
        return [](QPainter& p) {
            p.drawPolyline(QPolygonF{{5.5, 2}, {5.5, 14.5}, {18, 14.5}});
            p.drawPolyline(QPolygonF{{2, 5.5}, {14.5, 5.5}, {14.5, 18}});
        };
    if (name == QLatin1String("sparkles"))
        return [](QPainter& p) {
            sparkle(p, QPointF(8, 11), 6.5);
            sparkle(p, QPointF(15, 5), 3.5);
            sparkle(p, QPointF(15.5, 15.5), 2.5);
        };
    if (name == QLatin1String("eye.slash"))
        return [](QPainter& p) {
            QPainterPath eye;
            eye.moveTo(2, 10);
            eye.quadTo(QPointF(10, 2), QPointF(18, 10));
            eye.quadTo(QPointF(10, 18), QPointF(2, 10));
            p.drawPath(eye);
            p.drawEllipse(QPointF(10, 10), 2.6, 2.6);
            p.drawLine(QPointF(3.5, 3.5), QPointF(16.5, 16.5));
        };
    if (name == QLatin1String("slider.horizontal.3"))
        return [](QPainter& p) {
            // Three tracks, each with its knob at another place.
            const double knobs[] = {12.5, 6.5, 10.5};
            for (int i = 0; i < 3; ++i) {
                const double y = 4.5 + i * 5.5;
                p.drawLine(QPointF(2.5, y), QPointF(17.5, y));
                p.setBrush(Qt::black);
                p.drawEllipse(QPointF(knobs[i], y), 2.2, 2.2);
                p.setBrush(Qt::NoBrush);
            }
        };
    if (name == QLatin1String("trash"))
        return [](QPainter& p) {
            p.drawLine(QPointF(3, 5), QPointF(17, 5));
            p.drawPolyline(QPolygonF{{7.5, 5}, {7.5, 2.8}, {12.5, 2.8}, {12.5, 5}});
            p.drawPolyline(QPolygonF{{4.8, 5}, {5.8, 17.5}, {14.2, 17.5}, {15.2, 5}});
            p.drawLine(QPointF(8.5, 8), QPointF(8.5, 14.5));
            p.drawLine(QPointF(11.5, 8), QPointF(11.5, 14.5));
        };
    if (name == QLatin1String("film.stack"))
        return [](QPainter& p) {
            // A film frame with two more stacked behind it.
            p.drawRoundedRect(QRectF(2.5, 7, 15, 10.5), 1.5, 1.5);
            p.drawLine(QPointF(4.5, 4.5), QPointF(15.5, 4.5));
            p.drawLine(QPointF(6.5, 2.2), QPointF(13.5, 2.2));
            for (const double x : {5.5, 14.5}) {
                p.drawLine(QPointF(x, 7), QPointF(x, 17.5));
                for (const double y : {9.6, 12.25, 14.9})
                    p.drawPoint(QPointF(x < 10 ? 4 : 16, y));
            }
        };
    if (name == QLatin1String("scissors"))
        return [](QPainter& p) {
            p.drawEllipse(QPointF(5.5, 14.5), 2.8, 2.8);
            p.drawEllipse(QPointF(14.5, 14.5), 2.8, 2.8);
            p.drawLine(QPointF(7.4, 12.4), QPointF(14.5, 2.5));
            p.drawLine(QPointF(12.6, 12.4), QPointF(5.5, 2.5));
        };
    if (name == QLatin1String("line.3.horizontal"))
        return [](QPainter& p) {
            for (const double y : {5.0, 10.0, 15.0})
                p.drawLine(QPointF(3, y), QPointF(17, y));
        };
    return {};
}

QPixmap rendered(const Draw& draw, int scale)
{
    QPixmap pixmap(PaletteIcon::size * scale, PaletteIcon::size * scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    QPen pen(Qt::black, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    draw(p);
    p.end();
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

// Draws the symbol in the application palette's button text colour when it is drawn, so the
// symbol follows a change of the desktop's scheme like the text beside it.
class InkEngine final : public QIconEngine {
public:
    explicit InkEngine(Draw draw) : draw_(std::move(draw)) {}

    QIconEngine* clone() const override { return new InkEngine(draw_); }
    QString key() const override { return QStringLiteral("KelvoranInk"); }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }
    // `pixels` is the size in device pixels already.
    QPixmap scaledPixmap(const QSize& pixels, QIcon::Mode mode, QIcon::State, qreal scale) override
    {
        QPixmap pixmap(pixels);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(pixels.width() / double(PaletteIcon::size), pixels.height() / double(PaletteIcon::size));
        QPen pen(Qt::black, 1.6);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        draw_(p);
        p.resetTransform();
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixmap.rect(), ink(mode));
        p.end();
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

private:
    static QColor ink(QIcon::Mode mode)
    {
        const QPalette palette = QGuiApplication::palette();
        if (mode == QIcon::Disabled)
            return palette.color(QPalette::Disabled, QPalette::ButtonText);
        if (mode == QIcon::Selected)
            return palette.color(QPalette::HighlightedText);
        return palette.color(QPalette::ButtonText);
    }

    Draw draw_;
};

} // namespace

namespace PaletteIcon {

QIcon inked(const QString& symbolName)
{
    Draw draw = drawing(symbolName);
    return draw ? QIcon(new InkEngine(std::move(draw))) : QIcon();
}

QIcon icon(const QString& symbolName)
{
    const Draw draw = drawing(symbolName);
    if (!draw)
        return {};
    QIcon icon;
    icon.addPixmap(rendered(draw, 1));
    icon.addPixmap(rendered(draw, 2));
    return icon;
}

} // namespace PaletteIcon

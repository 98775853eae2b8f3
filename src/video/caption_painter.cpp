#include "video/caption_painter.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// 72 dots per inch, so that a font's point size is its size in pixels.
constexpr int dotsPerMeterAt72Dpi = 2835;

void setPointsArePixels(QImage& image)
{
    image.setDotsPerMeterX(dotsPerMeterAt72Dpi);
    image.setDotsPerMeterY(dotsPerMeterAt72Dpi);
}

bool usable(QSizeF frame)
{
    return std::isfinite(frame.width()) && std::isfinite(frame.height()) && frame.width() > 0 && frame.height() > 0;
}

const QColor yellow(0xFF, 0xCC, 0x00);

} // namespace

namespace CaptionPainter {

double fontSize(const CaptionStyle& style, QSizeF frame)
{
    const double k = std::isfinite(style.scale) ? std::clamp(style.scale, 0.7, 2.0) : 1.0;
    return std::max(14.0, std::min(frame.width(), frame.height()) * 0.045 * k);
}

std::optional<CaptionLayout> layout(const QString& text, const CaptionStyle& style, std::optional<QPointF> point,
                                    QSizeF frame)
{
    if (!usable(frame))
        return std::nullopt;
    const double W = frame.width();
    const double H = frame.height();

    CaptionLayout result;
    result.font = QGuiApplication::font();
    result.font.setWeight(QFont::DemiBold);
    result.font.setPointSizeF(fontSize(style, frame));
    result.color = style.color == QLatin1String("yellow") ? yellow : QColor(Qt::white);

    const double maxWidth = (point ? 0.6 : 0.84) * W;
    const double maxHeight = 0.7 * H;
    QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    setPointsArePixels(device);
    const QFontMetricsF metrics(result.font, &device);
    const QSizeF suggested =
        metrics.boundingRect(QRectF(0, 0, maxWidth, maxHeight), Qt::AlignHCenter | Qt::TextWordWrap, text).size();
    const double tw = std::min(std::max(std::ceil(suggested.width()) + 2, 1.0), maxWidth);
    const double th = std::min(std::ceil(suggested.height()) + 8, maxHeight);
    // When the text is taller than the box its first lines show.
    const bool fits = std::ceil(suggested.height()) + 8 <= maxHeight;
    result.flags = Qt::AlignHCenter | Qt::TextWordWrap | (fits ? Qt::AlignVCenter : Qt::AlignTop);

    // Placement measured from the bottom edge, as the bottom-left drawing space states it.
    double x = 0, yFromBottom = 0;
    if (point) {
        x = std::min(std::max(point->x() * W - tw / 2, 12.0), W - tw - 12);
        yFromBottom = std::min(std::max((1 - point->y()) * H - th / 2, 8.0), H - th - 8);
    } else {
        x = (W - tw) / 2;
        if (style.position == QLatin1String("top"))
            yFromBottom = 0.92 * H - th;
        else if (style.position == QLatin1String("middle"))
            yFromBottom = (H - th) / 2;
        else
            yFromBottom = 0.08 * H;
    }
    const double bitmapHeight = std::trunc(H);
    result.box = QRectF(x, bitmapHeight - yFromBottom - th, tw, th);
    if (style.background)
        result.background = result.box.adjusted(-12, -8, 12, 8);
    return result;
}

std::optional<CaptionCard> render(const QString& text, const CaptionStyle& style, std::optional<QPointF> point,
                                  QSizeF frame)
{
    const std::optional<CaptionLayout> placed = layout(text, style, point, frame);
    if (!placed)
        return std::nullopt;
    const QRect bitmap(0, 0, int(std::min(frame.width(), 1e9)), int(std::min(frame.height(), 1e9)));
    if (bitmap.isEmpty())
        return std::nullopt;

    const QRectF drawn = placed->background.isEmpty() ? placed->box : placed->background;
    const QRect area = drawn.toAlignedRect() & bitmap;
    CaptionCard card;
    card.position = area.topLeft();
    if (area.isEmpty())
        return card;
    card.image = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (card.image.isNull())
        return std::nullopt;
    setPointsArePixels(card.image);
    card.image.fill(Qt::transparent);

    QPainter painter(&card.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(-area.topLeft());
    if (!placed->background.isEmpty()) {
        QPainterPath plate;
        plate.addRoundedRect(placed->background, 8, 8);
        QColor black(Qt::black);
        black.setAlphaF(0.8f);
        painter.fillPath(plate, black);
    }
    painter.setClipRect(placed->box);
    painter.setFont(placed->font);
    painter.setPen(placed->color);
    painter.drawText(placed->box, placed->flags, text);
    return card;
}

} // namespace CaptionPainter

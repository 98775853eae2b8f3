#include "capture/recording_layout_preview_view.h"

#include "widgets/editor_action_style.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal cornerRadius = 10;
constexpr qreal captionSize = 10;

QFont captionFont(const QFont& base)
{
    QFont caption = base;
    caption.setPixelSize(int(captionSize));
    return caption;
}

// A monitor on its stand, drawn in the pen's colour inside `box`.
void drawDisplaySymbol(QPainter& painter, const QRectF& box)
{
    const QRectF screen(box.left(), box.top(), box.width(), box.height() * 0.72);
    painter.drawRoundedRect(screen, 1.5, 1.5);
    const qreal mid = box.center().x();
    painter.drawLine(QPointF(mid, screen.bottom()), QPointF(mid, box.bottom()));
    painter.drawLine(QPointF(mid - box.width() * 0.25, box.bottom()), QPointF(mid + box.width() * 0.25, box.bottom()));
}

// A video camera: a body with the lens cone to its right.
void drawVideoSymbol(QPainter& painter, const QRectF& box)
{
    const QRectF body(box.left(), box.top(), box.width() * 0.66, box.height());
    painter.drawRoundedRect(body, 1.5, 1.5);
    QPolygonF cone;
    cone << QPointF(body.right() + 1, box.center().y() - box.height() * 0.12)
         << QPointF(box.right(), box.top() + box.height() * 0.1)
         << QPointF(box.right(), box.bottom() - box.height() * 0.1)
         << QPointF(body.right() + 1, box.center().y() + box.height() * 0.12);
    painter.drawPolygon(cone);
}

void drawScreenArea(QPainter& painter, const QRectF& area)
{
    painter.fillRect(area, QColor::fromRgbF(88 / 255.0, 86 / 255.0, 214 / 255.0, 0.3)); // indigo
    QColor ink = Qt::white;
    ink.setAlphaF(0.85);
    const QFontMetricsF metrics(painter.font());
    const QString text = QStringLiteral("Screen area");
    const QSizeF symbol(15, 13);
    const qreal spacing = 6;
    const qreal height = symbol.height() + spacing + metrics.height();
    const qreal top = area.center().y() - height / 2;
    painter.setPen(QPen(ink, 1.3));
    painter.setBrush(Qt::NoBrush);
    drawDisplaySymbol(painter, QRectF(QPointF(area.center().x() - symbol.width() / 2, top), symbol));
    painter.drawText(QRectF(area.left(), top + symbol.height() + spacing, area.width(), metrics.height()),
                     Qt::AlignHCenter | Qt::AlignVCenter, text);
}

void drawCameraArea(QPainter& painter, const RecordingLayoutPreview& preview, const QRectF& area)
{
    painter.save();
    painter.setClipRect(area, Qt::IntersectClip);
    if (preview.image && !preview.image->isNull()) {
        const QRectF picture = preview.pictureRect(area);
        // Mirrored like a looking glass, which is what people expect of their own camera.
        painter.translate(picture.center());
        painter.scale(-1, 1);
        painter.translate(-picture.center());
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(picture, *preview.image);
    } else if (preview.cameraUnavailable) {
        painter.fillRect(area, Qt::black);
        QColor ink = Qt::white;
        ink.setAlphaF(0.6);
        painter.setPen(QPen(ink, 1.3));
        painter.setBrush(Qt::NoBrush);
        const QSizeF symbol(15, 10);
        const QRectF box(area.center() - QPointF(symbol.width(), symbol.height()) / 2, symbol);
        drawVideoSymbol(painter, box);
        painter.drawLine(box.bottomLeft() + QPointF(-2, 3), box.topRight() + QPointF(2, -3));
    } else {
        painter.fillRect(area, Qt::black);
        const QFontMetricsF metrics(painter.font());
        const QSizeF symbol(15, 10);
        const qreal spacing = 5;
        // A small camera area shortens the label rather than cutting it off.
        const QString text = metrics.elidedText(QStringLiteral("Camera starting…"), Qt::ElideRight,
                                                std::max<qreal>(0, area.width() - symbol.width() - spacing));
        const qreal width = symbol.width() + spacing + metrics.horizontalAdvance(text);
        const qreal left = area.center().x() - width / 2;
        painter.setPen(QPen(Qt::white, 1.3));
        painter.setBrush(Qt::NoBrush);
        drawVideoSymbol(painter, QRectF(QPointF(left, area.center().y() - symbol.height() / 2), symbol));
        painter.drawText(QRectF(left + symbol.width() + spacing, area.center().y() - metrics.height() / 2,
                                metrics.horizontalAdvance(text) + 1, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    painter.restore();
}

} // namespace

RecordingLayoutPreviewView::RecordingLayoutPreviewView(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void RecordingLayoutPreviewView::setPreview(RecordingLayoutPreview preview)
{
    preview_ = std::move(preview);
    update();
}

void RecordingLayoutPreviewView::setImage(std::optional<QImage> image)
{
    preview_.image = std::move(image);
    update();
}

void RecordingLayoutPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    painter.setClipPath(EditorActionStyle::chipPath(bounds, cornerRadius));
    painter.fillRect(bounds, QColor::fromRgbF(0.055, 0.065, 0.09));
    painter.setFont(captionFont(font()));
    for (const RecordingLayoutPreview::Area& area : preview_.areas(bounds.size())) {
        if (area.kind == RecordingLayoutPreview::Area::screen)
            drawScreenArea(painter, area.rect);
        else
            drawCameraArea(painter, preview_, area.rect);
    }
}

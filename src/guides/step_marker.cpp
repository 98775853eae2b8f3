#include "guides/step_marker.h"

#include "guides/guide_marker_style.h"
#include "guides/guide_step.h"
#include "guides/step_image.h"
#include "model/kelv_error.h"
#include "model/markup_style.h"
#include "rendering/markup_renderer.h"

#include <QPainter>

QList<Markup> stepMarkerMarkups(const QPointF& click, const QSize& imageSize, int number, const GuideMarkerStyle& style)
{
    const QPointF label = style.labelPoint(click, QSizeF(imageSize));
    const double width = style.strokeWidth(imageSize.width());
    QList<Markup> marks{Markup(MarkupTool::arrow, {label, click}, QString(), style.color, width)};
    if (style.showsNumber()) {
        Markup badge(MarkupTool::number, {label}, QString::number(number), style.color, width);
        MarkupStyle shape;
        shape.markerShape = style.design;
        badge.style = shape;
        marks.append(badge);
    }
    return marks;
}

std::optional<QImage> renderStepMarker(const GuideStep& step, int number, const GuideMarkerStyle& style,
                                       const std::function<bool()>& stopped)
{
    const QImage image = StepImage::decode(step.imagePNG, stopped);
    if (image.isNull() || (stopped && stopped()))
        return std::nullopt;
    try {
        return MarkupRenderer::render(image, stepMarkerMarkups(step.click, image.size(), number, style));
    } catch (const KelvError&) {
        return std::nullopt;
    }
}

std::optional<QImage> renderStepMarker(const GuideStep& step, int number, const GuideMarkerStyle& style, QSize size,
                                       const std::stop_token& stop)
{
    const StepImage::Fitted fitted = StepImage::decodeFitted(step.imagePNG, size, stop);
    if (fitted.image.isNull())
        return std::nullopt;
    QImage canvas = fitted.image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    if (!painter.isActive())
        return std::nullopt;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    painter.scale(double(canvas.width()) / fitted.full.width(), double(canvas.height()) / fitted.full.height());
    const QRectF picture(QPointF(0, 0), QSizeF(fitted.full));
    for (const Markup& mark : stepMarkerMarkups(step.click, fitted.full, number, style))
        MarkupRenderer::draw(painter, mark, nullptr, picture);
    painter.end();
    if (stop.stop_requested())
        return std::nullopt;
    return canvas;
}

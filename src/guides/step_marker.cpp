#include "guides/step_marker.h"

#include "guides/guide_marker_style.h"
#include "guides/guide_step.h"
#include "guides/step_image.h"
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
    QImage canvas = StepImage::decode(step.imagePNG, stopped);
    if (canvas.isNull() || (stopped && stopped()))
        return std::nullopt;
    // The pointer is drawn on the decoded picture itself: a screenshot's RGB32 pixels become
    // premultiplied ones in place, so a large picture is never held twice.
    canvas.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    QPainter painter(&canvas);
    if (!painter.isActive())
        return std::nullopt;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    const QRectF picture(QPointF(0, 0), QSizeF(canvas.size()));
    for (const Markup& mark : stepMarkerMarkups(step.click, canvas.size(), number, style))
        MarkupRenderer::draw(painter, mark, nullptr, picture);
    painter.end();
    return canvas;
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

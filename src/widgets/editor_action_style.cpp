#include "widgets/editor_action_style.h"

#include <QAbstractButton>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QToolButton>

struct EditorActionStyle::Label {
    QString text;
    QIcon icon;
    QSize iconSize;
    bool showText = true;
    bool showIcon = true;
};

namespace {

QColor grey(qreal white)
{
    return QColor::fromRgbF(white, white, white);
}

bool isDark(const QStyleOption& option)
{
    return option.palette.color(QPalette::Window).lightnessF() < 0.5;
}

// An icon painted in one colour: symbols take the label's colour like text does.
QPixmap tinted(const QIcon& icon, const QSize& size, qreal ratio, const QColor& color)
{
    QPixmap pixmap = icon.pixmap(size, ratio);
    if (pixmap.isNull())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), pixmap.deviceIndependentSize()), color);
    return pixmap;
}

constexpr int iconTextSpacing = 4;

} // namespace

EditorActionStyle::EditorActionStyle() : EditorActionStyle(false) {}

EditorActionStyle::EditorActionStyle(bool selected) : selected_(selected) {}

EditorActionStyle::Colors EditorActionStyle::colors(bool selected, bool dark, bool pressed)
{
    const QColor border = dark ? QColor::fromRgbF(1, 1, 1, 0.3) : QColor::fromRgbF(0, 0, 0, 0.2);
    const QColor darkLabel = QColor::fromRgbF(0, 0, 0, 0.88);
    if (selected)
        return {QColor::fromRgbF(0.34, 0.25, 0.76), Qt::white, border};
    if (dark)
        return {grey(pressed ? 0.32 : 0.23), Qt::white, border};
    return {grey(pressed ? 0.88 : 0.96), darkLabel, border};
}

QPainterPath EditorActionStyle::chipPath(const QRectF& rect, qreal radius)
{
    // Corner curves that start 1.52866 radii from the corner and meet the sides with
    // matching curvature; the radius shrinks on chips too small to hold it.
    const qreal r = std::min(radius, std::min(rect.width(), rect.height()) / 2 / 1.52866);
    const qreal l = rect.left(), t = rect.top(), rt = rect.right(), b = rect.bottom();
    QPainterPath path;
    path.moveTo(l + 1.52866 * r, t);
    path.lineTo(rt - 1.52866 * r, t);
    path.cubicTo(rt - 1.08849 * r, t, rt - 0.86840 * r, t, rt - 0.66993 * r, t + 0.06359 * r);
    path.cubicTo(rt - 0.37357 * r, t + 0.18549 * r, rt - 0.18549 * r, t + 0.37357 * r, rt - 0.06359 * r, t + 0.66993 * r);
    path.cubicTo(rt, t + 0.86840 * r, rt, t + 1.08849 * r, rt, t + 1.52866 * r);
    path.lineTo(rt, b - 1.52866 * r);
    path.cubicTo(rt, b - 1.08849 * r, rt, b - 0.86840 * r, rt - 0.06359 * r, b - 0.66993 * r);
    path.cubicTo(rt - 0.18549 * r, b - 0.37357 * r, rt - 0.37357 * r, b - 0.18549 * r, rt - 0.66993 * r, b - 0.06359 * r);
    path.cubicTo(rt - 0.86840 * r, b, rt - 1.08849 * r, b, rt - 1.52866 * r, b);
    path.lineTo(l + 1.52866 * r, b);
    path.cubicTo(l + 1.08849 * r, b, l + 0.86840 * r, b, l + 0.66993 * r, b - 0.06359 * r);
    path.cubicTo(l + 0.37357 * r, b - 0.18549 * r, l + 0.18549 * r, b - 0.37357 * r, l + 0.06359 * r, b - 0.66993 * r);
    path.cubicTo(l, b - 0.86840 * r, l, b - 1.08849 * r, l, b - 1.52866 * r);
    path.lineTo(l, t + 1.52866 * r);
    path.cubicTo(l, t + 1.08849 * r, l, t + 0.86840 * r, l + 0.06359 * r, t + 0.66993 * r);
    path.cubicTo(l + 0.18549 * r, t + 0.37357 * r, l + 0.37357 * r, t + 0.18549 * r, l + 0.66993 * r, t + 0.06359 * r);
    path.cubicTo(l + 0.86840 * r, t, l + 1.08849 * r, t, l + 1.52866 * r, t);
    path.closeSubpath();
    return path;
}

void EditorActionStyle::attach(QAbstractButton* button, bool selected)
{
    auto* style = new EditorActionStyle(selected);
    style->setParent(button);
    button->setStyle(style);
}

void EditorActionStyle::attachToRow(QWidget* row)
{
    EditorActionStyle* shared = nullptr;
    for (QAbstractButton* button : row->findChildren<QAbstractButton*>()) {
        if (qobject_cast<EditorActionStyle*>(button->style()))
            continue;
        if (!shared) {
            shared = new EditorActionStyle(false);
            shared->setParent(row);
        }
        button->setStyle(shared);
    }
}

void EditorActionStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // The chip is drawn edge to edge: no native frame or focus rectangle around it.
    if (auto* tool = qobject_cast<QToolButton*>(widget))
        tool->setAutoRaise(false);
}

void EditorActionStyle::drawLabel(QPainter* painter, const QRect& area, const Label& label, const QColor& color) const
{
    const bool icon = label.showIcon && !label.icon.isNull();
    const bool text = label.showText && !label.text.isEmpty();
    const QFontMetrics metrics = painter->fontMetrics();
    const int textWidth = text ? metrics.horizontalAdvance(label.text) : 0;
    const int iconWidth = icon ? label.iconSize.width() : 0;
    const int total = textWidth + iconWidth + (icon && text ? iconTextSpacing : 0);
    int x = area.left() + (area.width() - total) / 2;
    if (icon) {
        const QPixmap pixmap = tinted(label.icon, label.iconSize, painter->device()->devicePixelRatioF(), color);
        const QRect target(QPoint(x, area.top() + (area.height() - label.iconSize.height()) / 2), label.iconSize);
        painter->drawPixmap(target, pixmap);
        x += iconWidth + (text ? iconTextSpacing : 0);
    }
    if (text) {
        painter->setPen(color);
        painter->drawText(QRect(x, area.top(), textWidth, area.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, label.text);
    }
}

void EditorActionStyle::drawChip(QPainter* painter, const QStyleOption& option, const Label& label) const
{
    const bool enabled = option.state & State_Enabled;
    const bool pressed = option.state & State_Sunken;
    const Colors chip = colors(selected_, isDark(option), pressed);
    const QRectF rect = QRectF(option.rect);

    // Fading has to apply to the chip as a whole, not to fill, border and label one by one.
    const qreal ratio = painter->device()->devicePixelRatioF();
    QImage layer((rect.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(painter->font());
        const QRectF local(QPointF(0, 0), rect.size());
        p.fillPath(chipPath(local), chip.fill);
        p.setPen(QPen(chip.border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(chipPath(local.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5));
        drawLabel(&p, local.toRect().adjusted(horizontalPadding, verticalPadding, -horizontalPadding, -verticalPadding),
                  label, chip.label);
    }
    painter->save();
    painter->setOpacity(painter->opacity() * opacity(enabled));
    painter->drawImage(rect, layer);
    painter->restore();
}

void EditorActionStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                    const QWidget* widget) const
{
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || !button) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionButton plain = *button;
    // A checked push button shows as pressed only through the style's own flag.
    plain.state &= ~State_On;
    drawChip(painter, plain, Label{button->text, button->icon, button->iconSize, true, true});
}

void EditorActionStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                           const QWidget* widget) const
{
    const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
    if (control != CC_ToolButton || !tool) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    QStyleOptionToolButton plain = *tool;
    plain.state &= ~State_On;
    const bool showText = tool->toolButtonStyle != Qt::ToolButtonIconOnly || tool->icon.isNull();
    const bool showIcon = tool->toolButtonStyle != Qt::ToolButtonTextOnly;
    drawChip(painter, plain, Label{tool->text, tool->icon, tool->iconSize, showText, showIcon});
}

QSize EditorActionStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& contentsSize,
                                          const QWidget* widget) const
{
    if (type == CT_PushButton || type == CT_ToolButton)
        return contentsSize + QSize(2 * horizontalPadding, 2 * verticalPadding);
    return QProxyStyle::sizeFromContents(type, option, contentsSize, widget);
}

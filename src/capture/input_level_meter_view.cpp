#include "capture/input_level_meter_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal rowSpacing = 5;
constexpr qreal barHeight = 9;
constexpr qreal segmentGap = 2;

// The meter reads as one element: its figure is the value, its parts are not read out.
class MeterAccessible : public QAccessibleWidget {
public:
    explicit MeterAccessible(InputLevelMeterView* view) : QAccessibleWidget(view, QAccessible::Indicator) {}

    QString text(QAccessible::Text t) const override
    {
        const InputLevelMeter& meter = static_cast<const InputLevelMeterView*>(widget())->meter();
        // A name given by the view that shows the meter says which input it is.
        if (t == QAccessible::Name)
            return widget()->accessibleName().isEmpty() ? meter.accessibilityLabel() : widget()->accessibleName();
        if (t == QAccessible::Value)
            return meter.accessibilityValue();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
};

QAccessibleInterface* meterAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("InputLevelMeterView") && object && object->isWidgetType())
        return new MeterAccessible(static_cast<InputLevelMeterView*>(object));
    return nullptr;
}

bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightnessF() < 0.5;
}

} // namespace

InputLevelMeterView::InputLevelMeterView(QString title, QWidget* parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(meterAccessible);
        return true;
    }();
    (void)installed;
    meter_.title = std::move(title);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void InputLevelMeterView::setLevel(double level)
{
    if (level == meter_.level)
        return;
    meter_.level = level;
    update();
    QAccessibleValueChangeEvent event(this, meter_.accessibilityValue());
    QAccessible::updateAccessibility(&event);
}

void InputLevelMeterView::setTitle(const QString& title)
{
    meter_.title = title;
    update();
}

QFont InputLevelMeterView::captionFont() const
{
    QFont caption = font();
    caption.setPixelSize(10);
    return caption;
}

qreal InputLevelMeterView::rowHeight() const
{
    return QFontMetricsF(captionFont()).height();
}

QSize InputLevelMeterView::sizeHint() const
{
    return {220, qCeil(rowHeight() + rowSpacing + barHeight)};
}

QSize InputLevelMeterView::minimumSizeHint() const
{
    return {96, sizeHint().height()};
}

QRectF InputLevelMeterView::segmentRect(int index) const
{
    const int n = InputLevelMeter::segmentCount;
    const qreal w = std::max<qreal>(0, (width() - segmentGap * (n - 1)) / n);
    return {index * (w + segmentGap), rowHeight() + rowSpacing, w, barHeight};
}

QColor InputLevelMeterView::toneColor(InputLevelMeter::Tone tone, bool dark)
{
    switch (tone) {
    case InputLevelMeter::Tone::green:
        return dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x34, 0xC7, 0x59);
    case InputLevelMeter::Tone::yellow:
        return dark ? QColor(0xFF, 0xD6, 0x0A) : QColor(0xFF, 0xCC, 0x00);
    case InputLevelMeter::Tone::red:
        break;
    }
    return dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30);
}

void InputLevelMeterView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF row(0, 0, width(), rowHeight());
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    painter.setFont(captionFont());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, meter_.title);
    painter.setPen(secondary);
    painter.drawText(row, Qt::AlignRight | Qt::AlignVCenter, meter_.valueText());

    QColor unlit = secondary;
    unlit.setAlphaF(unlit.alphaF() * 0.18);
    const bool dark = isDark(palette());
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < InputLevelMeter::segmentCount; ++i) {
        QPainterPath segment;
        segment.addRoundedRect(segmentRect(i), 1, 1);
        painter.fillPath(segment, meter_.isLit(i) ? toneColor(InputLevelMeter::tone(i), dark) : unlit);
    }
}

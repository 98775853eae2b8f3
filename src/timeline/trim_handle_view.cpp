#include "timeline/trim_handle_view.h"

#include "model/timeline.h"
#include "widgets/palette_icon.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr double cornerRadius = 3;
constexpr int gripSize = 9;

// A slider to assistive technology: the trim time as its value, stepped by the increase and
// decrease actions.
class TrimHandleAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TrimHandleAccessible(TrimHandleView* handle) : QAccessibleWidget(handle, QAccessible::Slider) {}

    TrimHandleView* handle() const { return static_cast<TrimHandleView*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return handle()->valueText();
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return handle()->trimTime(); }
    // The handle moves in steps only; a value set from outside is not taken.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return QVariant(); }
    QVariant minimumValue() const override { return 0.0; }
    QVariant minimumStepSize() const override { return 0.1; }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& name) override
    {
        if (name == increaseAction())
            emit handle()->stepped(true);
        else if (name == decreaseAction())
            emit handle()->stepped(false);
    }
};

QAccessibleInterface* handleAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("TrimHandleView") && object && object->isWidgetType())
        return new TrimHandleAccessible(static_cast<TrimHandleView*>(object));
    return nullptr;
}

// The grip's three lines, black and turned upright.
const QPixmap& grip(qreal ratio)
{
    static QPixmap cached;
    if (cached.isNull() || cached.devicePixelRatio() != ratio) {
        const QPixmap lines = PaletteIcon::icon(QStringLiteral("line.3.horizontal")).pixmap(QSize(gripSize, gripSize), ratio);
        cached = lines.transformed(QTransform().rotate(90), Qt::SmoothTransformation);
        cached.setDevicePixelRatio(lines.devicePixelRatio());
    }
    return cached;
}

} // namespace

TrimHandleView::TrimHandleView(bool isStart, QWidget* parent) : QWidget(parent), isStart_(isStart)
{
    static const bool installed = [] {
        QAccessible::installFactory(handleAccessible);
        return true;
    }();
    (void)installed;
    setObjectName(isStart ? QStringLiteral("trimStart") : QStringLiteral("trimEnd"));
    setAccessibleName(isStart ? QStringLiteral("Trim start") : QStringLiteral("Trim end"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::SizeHorCursor);
}

void TrimHandleView::setTrimTime(double time)
{
    if (time == trimTime_)
        return;
    trimTime_ = time;
    QAccessibleValueChangeEvent event(this, time);
    QAccessible::updateAccessibility(&event);
}

QString TrimHandleView::valueText() const
{
    return Timeline::preciseLabel(trimTime_);
}

void TrimHandleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    body.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.fillPath(body, QColor(255, 204, 0));
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.drawPath(body);
    }
    const QPixmap& lines = grip(devicePixelRatioF());
    const QSizeF size = lines.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), lines);
}

void TrimHandleView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging_ = true;
    emit dragged(event->globalPosition().toPoint());
}

void TrimHandleView::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_)
        emit dragged(event->globalPosition().toPoint());
}

void TrimHandleView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_)
        return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    emit released();
}

void TrimHandleView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        emit stepped(true);
        return;
    case Qt::Key_Left:
    case Qt::Key_Down:
        emit stepped(false);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

#include "video-editor/preview_size_handle_view.h"

#include "video-editor/video_editor_state.h"
#include "widgets/editor_action_style.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

const QString label = QStringLiteral("Drag to resize preview");
constexpr int gripWidth = 32;
constexpr int gripHeight = 3;
constexpr int spacing = 8;

// One adjustable element: its value reads "N percent", and stepping it moves by 5 percent.
class HandleAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit HandleAccessible(PreviewSizeHandleView* handle)
        : QAccessibleWidget(handle, QAccessible::Slider, QStringLiteral("Preview size"))
    {
        addControllingSignal(QStringLiteral("destroyed(QObject*)"));
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return QStringLiteral("Preview size");
        if (t == QAccessible::Value)
            return editor().previewSizeText();
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return editor().previewSizeText().section(u' ', 0, 0).toInt(); }
    // Stepping is what assistive tools do; a value set outright takes the nearest step.
    void setCurrentValue(const QVariant& value) override
    {
        const double asked = value.toDouble();
        const int now = currentValue().toInt();
        if (asked > now)
            editor().adjustPreviewSize(true);
        else if (asked < now)
            editor().adjustPreviewSize(false);
    }
    QVariant maximumValue() const override { return int(VideoEditorState::maximumFraction * 100); }
    QVariant minimumValue() const override { return int(VideoEditorState::minimumFraction * 100); }
    QVariant minimumStepSize() const override { return int(VideoEditorState::fractionStep * 100); }

    QStringList actionNames() const override
    {
        return QStringList{increaseAction(), decreaseAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override
    {
        if (name == increaseAction())
            editor().adjustPreviewSize(true);
        else if (name == decreaseAction())
            editor().adjustPreviewSize(false);
        else
            QAccessibleWidget::doAction(name);
    }

private:
    VideoEditorState& editor() const { return static_cast<PreviewSizeHandleView*>(widget())->state(); }
};

QAccessibleInterface* handleAccessible(const QString&, QObject* object)
{
    if (auto* handle = qobject_cast<PreviewSizeHandleView*>(object))
        return new HandleAccessible(handle);
    return nullptr;
}

} // namespace

PreviewSizeHandleView::PreviewSizeHandleView(VideoEditorState& state, std::function<double()> totalHeight,
                                             QWidget* parent)
    : QWidget(parent), state_(state), totalHeight_(std::move(totalHeight))
{
    static const bool installed = [] {
        QAccessible::installFactory(handleAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("previewSizeHandle"));
    setFixedHeight(int(VideoEditorState::handleHeight));
    setCursor(Qt::SizeVerCursor);
    setToolTip(QStringLiteral("Drag up or down to resize the video. Double-click to reset."));
    setAccessibleName(QStringLiteral("Preview size"));
    connect(&state_, &VideoEditorState::changed, this, [this] {
        QAccessibleValueChangeEvent event(this, state_.previewSizeText().section(u' ', 0, 0).toInt());
        if (QAccessible::isActive())
            QAccessible::updateAccessibility(&event);
    });
}

void PreviewSizeHandleView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor ground = palette().color(QPalette::WindowText);
    ground.setAlphaF(0.06);
    p.fillRect(rect(), ground);

    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    const QFontMetrics metrics(small);
    const int textWidth = metrics.horizontalAdvance(label);
    const int total = gripWidth + spacing + textWidth;
    const double left = (width() - total) / 2.0;
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.55);
    const QRectF grip(left, (height() - gripHeight) / 2.0, gripWidth, gripHeight);
    p.fillPath(EditorActionStyle::chipPath(grip, 2), secondary);
    p.setFont(small);
    p.setPen(secondary);
    p.drawText(QRectF(left + gripWidth + spacing, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
               label);
}

void PreviewSizeHandleView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    dragging_ = true;
    pressY_ = event->globalPosition().y();
    // The drag begins at once, with no distance to cover first.
    state_.resizePreview(0, totalHeight_());
}

void PreviewSizeHandleView::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_)
        return QWidget::mouseMoveEvent(event);
    // Measured on the screen: the handle itself moves as the preview grows.
    state_.resizePreview(event->globalPosition().y() - pressY_, totalHeight_());
}

void PreviewSizeHandleView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!dragging_)
        return QWidget::mouseReleaseEvent(event);
    dragging_ = false;
    state_.endPreviewResize();
}

void PreviewSizeHandleView::mouseDoubleClickEvent(QMouseEvent*)
{
    state_.resetPreviewSize();
}

#include "video-editor/camera_layout_grid_view.h"

#include "widgets/camera_layout_icon.h"
#include "widgets/editor_action_style.h"
#include "widgets/secondary_text.h"
#include "widgets/sheet_text.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int buttonHeight = 28;
constexpr qreal cornerRadius = 6;

// A layout's symbol and title on a rounded tint. Checked is the layout in force, so
// assistive tools read it as the selected one.
class LayoutButton : public QAbstractButton {
public:
    LayoutButton(CameraLayout layout, QWidget* parent) : QAbstractButton(parent), layout_(layout)
    {
        setCheckable(true);
        setText(layout.title());
        setAccessibleName(layout.title());
        SheetText::setStyle(this, SheetText::Style::caption);
        setMinimumSize(10, buttonHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const int text = fontMetrics().horizontalAdvance(text_());
        return {CameraLayoutIcon::width + 6 + text + 16, buttonHeight};
    }

protected:
    // Only the program decides which layout is in force.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ground = isChecked() ? palette().color(QPalette::Highlight) : SecondaryText::color(palette());
        ground.setAlphaF(isChecked() ? 0.2 : (isDown() ? 0.16 : 0.08));
        p.fillPath(EditorActionStyle::chipPath(QRectF(rect()), cornerRadius), ground);
        const QColor ink = palette().color(QPalette::WindowText);
        const QIcon icon = CameraLayoutIcon::icon(layout_, ink);
        const int text = fontMetrics().horizontalAdvance(text_());
        const int total = CameraLayoutIcon::width + 6 + text;
        int x = std::max(4, (width() - total) / 2);
        icon.paint(&p, QRect(x, (height() - CameraLayoutIcon::height) / 2, CameraLayoutIcon::width,
                             CameraLayoutIcon::height));
        x += CameraLayoutIcon::width + 6;
        p.setPen(ink);
        p.drawText(QRect(x, 0, width() - x - 4, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text_(), Qt::ElideRight, width() - x - 4));
    }

private:
    QString text_() const { return text(); }
    CameraLayout layout_;
};

// The layout in force reads as the selected button, as a chosen tab does.
class LayoutButtonAccessible : public QAccessibleWidget {
public:
    explicit LayoutButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return button()->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = button()->isChecked();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            button()->click();
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* layoutButtonAccessible(const QString&, QObject* object)
{
    if (auto* button = dynamic_cast<LayoutButton*>(object))
        return new LayoutButtonAccessible(button);
    return nullptr;
}

} // namespace

CameraLayoutGridView::CameraLayoutGridView(QWidget* parent) : QWidget(parent)
{
    static const bool installed = [] {
        QAccessible::installFactory(layoutButtonAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("layoutGrid"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(6);
    grid->setHorizontalSpacing(6);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(0, 10);
    grid->setColumnMinimumWidth(1, 10);
    int at = 0;
    for (CameraLayout layout : CameraLayout::allCases()) {
        auto* button = new LayoutButton(layout, this);
        button->setObjectName(QStringLiteral("layout-") + layout.rawValue());
        connect(button, &QAbstractButton::clicked, this, [this, layout] { emit picked(layout); });
        grid->addWidget(button, at / 2, at % 2);
        buttons_.insert(layout, button);
        ++at;
    }
}

void CameraLayoutGridView::setCurrent(CameraLayout layout)
{
    for (auto it = buttons_.cbegin(); it != buttons_.cend(); ++it) {
        QAbstractButton* button = it.value();
        const bool current = it.key() == layout;
        if (button->isChecked() == current)
            continue;
        button->setChecked(current);
        if (QAccessible::isActive()) {
            QAccessible::State changed;
            changed.selected = true;
            QAccessibleStateChangeEvent event(button, changed);
            QAccessible::updateAccessibility(&event);
        }
    }
}

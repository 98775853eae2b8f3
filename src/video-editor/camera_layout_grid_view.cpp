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

#include <algorithm>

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
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setCursor(Qt::PointingHandCursor);
    }

    QSize sizeHint() const override
    {
        const int wide = iconSpace + fontMetrics().horizontalAdvance(text()) + 2 * inset;
        return {wide, heightForWidth(wide)};
    }
    // A title too long for one line takes two rather than losing its end.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int lines = fontMetrics().horizontalAdvance(text()) > textWidth(width) ? 2 : 1;
        return std::max(buttonHeight, lines * fontMetrics().lineSpacing() + 8);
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
        const int available = textWidth(width());
        const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, available, height()), Qt::TextWordWrap, text());
        const int used = std::min(available, bounds.width());
        int x = std::max(inset, (width() - iconSpace - used) / 2);
        CameraLayoutIcon::icon(layout_, ink).paint(
            &p, QRect(x, (height() - CameraLayoutIcon::height) / 2, CameraLayoutIcon::width, CameraLayoutIcon::height));
        x += iconSpace;
        p.setPen(ink);
        p.drawText(QRect(x, 0, used, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
    }

private:
    static constexpr int inset = 6;
    static constexpr int iconSpace = CameraLayoutIcon::width + 6;
    static int textWidth(int width) { return std::max(0, width - iconSpace - 2 * inset); }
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

#include "widgets/segmented_picker_view.h"

#include "widgets/editor_action_style.h"

#include <QHBoxLayout>
#include <QToolButton>

SegmentedPickerView::SegmentedPickerView(const QString& label, QWidget* parent) : QWidget(parent)
{
    setAccessibleName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    chosen_ = new EditorActionStyle(true);
    chosen_->setParent(this);
    other_ = new EditorActionStyle(false);
    other_->setParent(this);
}

void SegmentedPickerView::addSegment(const QString& title, const QString& value, const QIcon& icon)
{
    auto* button = new QToolButton;
    button->setText(title);
    button->setIcon(icon);
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    button->setCheckable(true);
    button->setProperty("segmentValue", value);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Segments share what the row has; a narrow row elides nothing but the padding.
    button->setMinimumWidth(48);
    button->setStyle(other_);
    connect(button, &QToolButton::clicked, this, [this, value] {
        setValue(value);
        emit picked(value);
    });
    static_cast<QHBoxLayout*>(layout())->addWidget(button);
    segments_.append(button);
    setValue(value_);
}

void SegmentedPickerView::setValue(const QString& value)
{
    value_ = value;
    for (QToolButton* button : std::as_const(segments_)) {
        const bool chosen = button->property("segmentValue").toString() == value;
        button->setChecked(chosen);
        EditorActionStyle* style = chosen ? chosen_ : other_;
        if (button->style() != style)
            button->setStyle(style);
    }
}

QToolButton* SegmentedPickerView::segment(const QString& value) const
{
    for (QToolButton* button : segments_) {
        if (button->property("segmentValue").toString() == value)
            return button;
    }
    return nullptr;
}

#include "editor/magnifier_controls_view.h"

#include "widgets/color_well_view.h"
#include "editor/magnifier_edits.h"
#include "widgets/popover_panel.h"
#include "widgets/scaled_slider_view.h"
#include "widgets/slider_value.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

MagnifierControls::MagnifierControls(ValueBinding<Markup> mark, QWidget* parent)
    : QWidget(parent), mark_(std::move(mark))
{
    setObjectName(QStringLiteral("magnifierControls"));
    setFixedWidth(310);
    QVBoxLayout* column = PopoverPanel::titledColumn(this, QStringLiteral("Magnifier appearance"));

    detailColor_ = new ColorWellView(QStringLiteral("Detail outline & connector"), true, this);
    detailColor_->setObjectName(QStringLiteral("detailColor"));
    connect(detailColor_, &ColorWellView::picked, this, [this](const QString& hex) {
        write([&](Markup m) -> std::optional<Markup> {
            m.color = hex;
            return m;
        });
    });
    column->addWidget(detailColor_);
    borderColor_ = new ColorWellView(QStringLiteral("Magnifier border"), true, this);
    borderColor_->setObjectName(QStringLiteral("borderColor"));
    connect(borderColor_, &ColorWellView::picked, this, [this](const QString& hex) {
        write([&](const Markup& m) { return MagnifierEdits::withBorderColor(m, hex); });
    });
    column->addWidget(borderColor_);

    column->addWidget(new QLabel(QStringLiteral("Detail area width"), this));
    detailWidth_ =
        scaledSlider(QStringLiteral("detailWidth"), QStringLiteral("Detail area width"), 0.02, 0.6, sliderScale, this);
    connect(detailWidth_, &QSlider::valueChanged, this, [this](int position) {
        const double width = SliderValue::value(position, sliderScale);
        write([&](const Markup& m) { return MagnifierEdits::withDetailWidth(m, width); });
    });
    column->addWidget(detailWidth_);

    column->addWidget(new QLabel(QStringLiteral("Detail area height"), this));
    detailHeight_ =
        scaledSlider(QStringLiteral("detailHeight"), QStringLiteral("Detail area height"), 0.02, 0.6, sliderScale, this);
    connect(detailHeight_, &QSlider::valueChanged, this, [this](int position) {
        const double height = SliderValue::value(position, sliderScale);
        write([&](const Markup& m) { return MagnifierEdits::withDetailHeight(m, height); });
    });
    column->addWidget(detailHeight_);

    column->addWidget(new QLabel(QStringLiteral("Circle size"), this));
    circleSize_ =
        scaledSlider(QStringLiteral("circleSize"), QStringLiteral("Circle size"), 0.08, 0.65, sliderScale, this);
    connect(circleSize_, &QSlider::valueChanged, this, [this](int position) {
        const double size = SliderValue::value(position, sliderScale);
        write([&](const Markup& m) { return MagnifierEdits::withCircleSize(m, size); });
    });
    column->addWidget(circleSize_);

    auto* hint = new QLabel(QStringLiteral("Drag the circle to place it. Drag the detail box to focus elsewhere. "
                                           "Zoom keeps the image proportions."),
                            this);
    hint->setObjectName(QStringLiteral("magnifierHint"));
    hint->setWordWrap(true);
    QFont caption = hint->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    hint->setFont(caption);
    hint->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(hint);
    refresh();
}

void MagnifierControls::write(const std::function<std::optional<Markup>(const Markup&)>& change)
{
    if (const std::optional<Markup> edited = change(mark_.get()))
        mark_.set(*edited);
    // A refused edit leaves the slider where the user put it; show the value again.
    else
        refresh();
}

void MagnifierControls::refresh()
{
    const Markup mark = mark_.get();
    detailColor_->setHex(mark.color);
    borderColor_->setHex(MagnifierEdits::borderColor(mark));
    const auto show = [](QSlider* slider, double value) {
        const QSignalBlocker quiet(slider);
        slider->setValue(SliderValue::position(value, sliderScale));
    };
    show(detailWidth_, MagnifierEdits::detailWidth(mark));
    show(detailHeight_, MagnifierEdits::detailHeight(mark));
    show(circleSize_, MagnifierEdits::circleSize(mark));
}

#include "editor/shadow_toolbar_controls_view.h"

#include "widgets/color_well_view.h"
#include "widgets/editor_action_style.h"
#include "widgets/palette_icon.h"
#include "widgets/percent_label.h"
#include "widgets/popover_panel.h"
#include "widgets/scaled_slider_view.h"
#include "widgets/slider_value.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// What the renderer draws for a shadow value the style leaves out.
const QString defaultColor = QStringLiteral("000000");
constexpr double defaultOpacity = 0.45;
constexpr double defaultBlur = 0.006;
constexpr double defaultOffset = 0.003;

} // namespace

ShadowToolbarControls::ShadowToolbarControls(ValueBinding<MarkupStyle> style, QWidget* parent)
    : QWidget(parent), style_(std::move(style))
{
    setObjectName(QStringLiteral("shadowControls"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    shadow_ = new QCheckBox(QStringLiteral("Drop shadow"), this);
    shadow_->setObjectName(QStringLiteral("dropShadow"));
    connect(shadow_, &QCheckBox::clicked, this, [this](bool on) { write([on](MarkupStyle& s) { s.shadow = on; }); });
    row->addWidget(shadow_);

    auto* button = new QToolButton(this);
    button->setObjectName(QStringLiteral("shadowSettings"));
    button->setIcon(PaletteIcon::icon(QStringLiteral("slider.horizontal.3")));
    button->setIconSize(QSize(14, 14));
    button->setToolTip(QStringLiteral("Shadow color, opacity, blur and offset"));
    button->setAccessibleName(QStringLiteral("Shadow settings"));
    EditorActionStyle::attach(button, false);
    connect(button, &QToolButton::clicked, this, [this] { setShowingSettings(!showingSettings_); });
    settingsButton_ = button;
    row->addWidget(button);
    refresh();
}

ShadowToolbarControls::~ShadowToolbarControls()
{
    // The panel's controls write through this view: it goes with it, quietly.
    if (panel_) {
        panel_->blockSignals(true);
        delete panel_;
    }
}

PopoverPanel* ShadowToolbarControls::settingsPanel() const
{
    return panel_;
}

void ShadowToolbarControls::write(const std::function<void(MarkupStyle&)>& change)
{
    MarkupStyle style = style_.get();
    change(style);
    style_.set(style);
}

void ShadowToolbarControls::resetShadow()
{
    // One write per value, as each slider would make; `shadow` itself stays as it is.
    write([](MarkupStyle& s) { s.shadowColor.reset(); });
    write([](MarkupStyle& s) { s.shadowOpacity.reset(); });
    write([](MarkupStyle& s) { s.shadowBlur.reset(); });
    write([](MarkupStyle& s) { s.shadowOffsetX.reset(); });
    write([](MarkupStyle& s) { s.shadowOffsetY.reset(); });
}

void ShadowToolbarControls::setShowingSettings(bool showing)
{
    if (showingSettings_ == showing)
        return;
    showingSettings_ = showing;
    if (showing) {
        if (!panel_)
            buildPanel();
        refresh();
        panel_->popUp();
    } else if (panel_) {
        panel_->hide();
    }
}

void ShadowToolbarControls::buildPanel()
{
    panel_ = new PopoverPanel(settingsButton_);
    panel_->setObjectName(QStringLiteral("shadowSettingsPanel"));
    panel_->setFixedWidth(270);
    QVBoxLayout* column = PopoverPanel::titledColumn(panel_, QStringLiteral("Drop shadow"));

    enabled_ = new QCheckBox(QStringLiteral("Enabled"), panel_);
    enabled_->setObjectName(QStringLiteral("shadowEnabled"));
    connect(enabled_, &QCheckBox::clicked, this, [this](bool on) { write([on](MarkupStyle& s) { s.shadow = on; }); });
    column->addWidget(enabled_);

    color_ = new ColorWellView(QStringLiteral("Color"), true, panel_);
    color_->setObjectName(QStringLiteral("shadowColor"));
    connect(color_, &ColorWellView::picked, this,
            [this](const QString& hex) { write([&](MarkupStyle& s) { s.shadowColor = hex; }); });
    column->addWidget(color_);

    opacityText_ = new QLabel(panel_);
    opacityText_->setObjectName(QStringLiteral("shadowOpacityText"));
    column->addWidget(opacityText_);
    opacity_ = scaledSlider(QStringLiteral("shadowOpacity"), QStringLiteral("Shadow opacity"), 0, 1, sliderScale, panel_);
    column->addWidget(opacity_);

    column->addWidget(new QLabel(QStringLiteral("Blur"), panel_));
    blur_ = scaledSlider(QStringLiteral("shadowBlur"), QStringLiteral("Shadow blur"), 0, 0.03, sliderScale, panel_);
    column->addWidget(blur_);

    column->addWidget(new QLabel(QStringLiteral("Horizontal offset"), panel_));
    offsetX_ = scaledSlider(QStringLiteral("shadowOffsetX"), QStringLiteral("Shadow horizontal offset"), -0.03, 0.03,
                            sliderScale, panel_);
    column->addWidget(offsetX_);

    column->addWidget(new QLabel(QStringLiteral("Vertical offset"), panel_));
    offsetY_ = scaledSlider(QStringLiteral("shadowOffsetY"), QStringLiteral("Shadow vertical offset"), -0.03, 0.03,
                            sliderScale, panel_);
    column->addWidget(offsetY_);

    auto* reset = new QPushButton(QStringLiteral("Reset shadow"), panel_);
    reset->setObjectName(QStringLiteral("resetShadow"));
    EditorActionStyle::attach(reset, false);
    connect(reset, &QPushButton::clicked, this, &ShadowToolbarControls::resetShadow);
    column->addWidget(reset, 0, Qt::AlignLeft);

    const auto bindSlider = [this](QSlider* slider, std::optional<double> MarkupStyle::*field) {
        connect(slider, &QSlider::valueChanged, this, [this, field](int position) {
            const double value = SliderValue::value(position, sliderScale);
            write([&](MarkupStyle& s) { s.*field = value; });
        });
    };
    bindSlider(opacity_, &MarkupStyle::shadowOpacity);
    bindSlider(blur_, &MarkupStyle::shadowBlur);
    bindSlider(offsetX_, &MarkupStyle::shadowOffsetX);
    bindSlider(offsetY_, &MarkupStyle::shadowOffsetY);

    connect(panel_, &PopoverPanel::dismissed, this, [this] { showingSettings_ = false; });
}

void ShadowToolbarControls::refresh()
{
    const MarkupStyle style = style_.get();
    {
        const QSignalBlocker quiet(shadow_);
        shadow_->setChecked(style.shadow);
    }
    if (panel_)
        refreshPanel();
}

void ShadowToolbarControls::refreshPanel()
{
    const MarkupStyle style = style_.get();
    {
        const QSignalBlocker quiet(enabled_);
        enabled_->setChecked(style.shadow);
    }
    color_->setHex(style.shadowColor.value_or(defaultColor));
    const double opacity = style.shadowOpacity.value_or(defaultOpacity);
    opacityText_->setText(QStringLiteral("Opacity · ") + percentLabel(opacity));
    const auto show = [](QSlider* slider, double value) {
        const QSignalBlocker quiet(slider);
        slider->setValue(SliderValue::position(value, sliderScale));
    };
    show(opacity_, opacity);
    show(blur_, style.shadowBlur.value_or(defaultBlur));
    show(offsetX_, style.shadowOffsetX.value_or(defaultOffset));
    show(offsetY_, style.shadowOffsetY.value_or(defaultOffset));
}

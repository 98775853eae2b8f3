#include "timeline/click_effects_panel.h"

#include "timeline/slider_binding_view.h"
#include "widgets/scaled_slider_view.h"
#include "widgets/slider_value.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

struct ColorRow {
    const char* label;
    const char* value;
};
constexpr ColorRow colors[] = {{"Purple", "6545EE"}, {"Coral", "FF654F"}, {"Yellow", "FFCC32"}, {"White", "FFFFFF"}};

// The slider works in hundredths of the size factor.
constexpr int sliderScale = 100;

} // namespace

ClickEffectsControls::ClickEffectsControls(ValueBinding<ClickEffects> effects, std::function<void()> changed,
                                           QWidget* parent)
    : QWidget(parent), effects_(std::move(effects)), changed_(std::move(changed))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    enabled_ = new QCheckBox(QStringLiteral("Show mouse clicks"));
    column->addWidget(enabled_);

    details_ = new QWidget;
    auto* rows = new QVBoxLayout(details_);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    auto pickerRow = [rows](const QString& title, QComboBox* picker) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(title);
        label->setBuddy(picker);
        row->addWidget(label);
        row->addWidget(picker, 1);
        rows->addLayout(row);
    };
    style_ = new QComboBox;
    style_->setAccessibleName(QStringLiteral("Appearance"));
    for (const ClickStyle style : ClickStyle::allCases())
        style_->addItem(style.title(), style.rawValue());
    pickerRow(QStringLiteral("Appearance"), style_);
    color_ = new QComboBox;
    color_->setAccessibleName(QStringLiteral("Color"));
    for (const ColorRow& row : colors)
        color_->addItem(QString::fromLatin1(row.label), QString::fromLatin1(row.value));
    pickerRow(QStringLiteral("Color"), color_);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(new QLabel(QStringLiteral("Size")));
    sizeRow->addStretch();
    size_ = new QLabel;
    // Monospaced digits at the size of the text beside them.
    QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    digits.setPointSizeF(font().pointSizeF());
    size_->setFont(digits);
    sizeRow->addWidget(size_);
    rows->addLayout(sizeRow);
    slider_ = scaledSlider(QStringLiteral("clickEffectSize"), QStringLiteral("Click effect size"), 0.5, 2.0, sliderScale,
                           details_);
    rows->addWidget(slider_);
    column->addWidget(details_);

    connect(enabled_, &QCheckBox::toggled, this, [this](bool on) { edit([on](ClickEffects& e) { e.enabled = on; }); });
    connect(style_, &QComboBox::activated, this, [this](int index) {
        const auto style = ClickStyle::fromRawValue(style_->itemData(index).toString());
        edit([style](ClickEffects& e) { e.style = style.value_or(ClickStyle::ripple); });
    });
    connect(color_, &QComboBox::activated, this, [this](int index) {
        const QString color = color_->itemData(index).toString();
        edit([color](ClickEffects& e) { e.color = color; });
    });
    // Every movement is written; the release, or a step made without holding the slider, ends
    // the edit.
    bindSlider(
        slider_,
        [this](int position) {
            ClickEffects effects = effects_.get();
            effects.size = SliderValue::value(position, sliderScale);
            effects_.set(effects);
            refresh();
        },
        [this] {
            if (changed_)
                changed_();
        });
    last_ = effects_.get();
    refresh();
}

QString ClickEffectsControls::percentage(double size)
{
    const double percent = size * 100;
    if (!std::isfinite(percent) || std::abs(percent) > 1e15)
        return QString();
    return QString::number(qint64(std::trunc(percent))) + u'%';
}

void ClickEffectsControls::edit(const std::function<void(ClickEffects&)>& change)
{
    ClickEffects effects = effects_.get();
    change(effects);
    effects_.set(effects);
    refresh();
}

void ClickEffectsControls::refresh()
{
    const ClickEffects effects = effects_.get();
    const QSignalBlocker blockEnabled(enabled_);
    const QSignalBlocker blockSlider(slider_);
    enabled_->setChecked(effects.enabled);
    details_->setVisible(effects.enabled);
    style_->setCurrentIndex(style_->findData(effects.style.rawValue()));
    // A stored colour outside the table stays as stored and shows no entry.
    color_->setCurrentIndex(color_->findData(effects.color));
    size_->setText(percentage(effects.size));
    if (std::isfinite(effects.size))
        slider_->setValue(SliderValue::position(effects.size, sliderScale));
    const bool moved = effects.enabled != last_.enabled || effects.style != last_.style || effects.color != last_.color;
    last_ = effects;
    if (moved && changed_)
        changed_();
}

#include "guides/guide_marker_style_row.h"

#include "guides/guide_edits.h"
#include "guides/step_guide_recorder.h"
#include "widgets/color_well_view.h"
#include "widgets/scaled_slider_view.h"
#include "widgets/slider_value.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

namespace {

constexpr int sliderScale = 1000; // fine enough to feel continuous

struct Design {
    const char* label;
    const char* value;
};
constexpr Design designs[] = {
    {"Number + arrow", "circle"}, {"Square + arrow", "square"}, {"Arrow only", "arrow"}};

} // namespace

GuideMarkerStyleRow::GuideMarkerStyleRow(StepGuideRecorder& recorder, QWidget* parent)
    : QWidget(parent), recorder_(recorder)
{
    setObjectName(QStringLiteral("markerStyleRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    auto* pointer = new QLabel(QStringLiteral("Pointer"), this);
    row->addWidget(pointer);
    design_ = new QComboBox(this);
    design_->setObjectName(QStringLiteral("markerDesign"));
    design_->setAccessibleName(QStringLiteral("Pointer"));
    pointer->setBuddy(design_);
    for (const Design& design : designs)
        design_->addItem(QString::fromLatin1(design.label), QString::fromLatin1(design.value));
    // The picker and its label together take the picker's width.
    design_->setFixedWidth(230 - pointer->sizeHint().width() - row->spacing());
    connect(design_, &QComboBox::activated, this, [this](int index) {
        StepGuide guide = recorder_.guide();
        if (GuideEdits::setMarkerDesign(guide, design_->itemData(index).toString()))
            recorder_.setGuide(std::move(guide));
    });
    row->addWidget(design_);

    color_ = new ColorWellView(QStringLiteral("Color"), true, this);
    color_->setObjectName(QStringLiteral("markerColor"));
    connect(color_, &ColorWellView::picked, this, [this](const QString& hex) {
        StepGuide guide = recorder_.guide();
        if (GuideEdits::setMarkerColor(guide, hex))
            recorder_.setGuide(std::move(guide));
    });
    row->addWidget(color_);

    row->addWidget(new QLabel(QStringLiteral("Size"), this));
    size_ = scaledSlider(QStringLiteral("markerSize"), QStringLiteral("Size"), 0.7, 1.6, sliderScale, this);
    size_->setFixedWidth(100);
    connect(size_, &QSlider::valueChanged, this, [this](int position) {
        StepGuide guide = recorder_.guide();
        if (GuideEdits::setMarkerScale(guide, SliderValue::value(position, sliderScale)))
            recorder_.setGuide(std::move(guide));
    });
    row->addWidget(size_);
    row->addStretch(1);

    connect(&recorder_, &StepGuideRecorder::guideChanged, this, &GuideMarkerStyleRow::refresh);
    refresh();
}

void GuideMarkerStyleRow::refresh()
{
    const GuideMarkerStyle style = recorder_.guide().markerStyle();
    // Showing the stored style writes nothing back; a design the picker does not list shows blank.
    const QSignalBlocker blockDesign(design_);
    design_->setCurrentIndex(design_->findData(style.design));
    color_->setHex(style.color);
    const QSignalBlocker blockSize(size_);
    size_->setValue(SliderValue::position(style.scale, sliderScale));
}

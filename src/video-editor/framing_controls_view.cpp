#include "video-editor/framing_controls_view.h"

#include "timeline/slider_binding_view.h"
#include "video-editor/video_editor_state.h"
#include "widgets/editor_action_style.h"
#include "widgets/percent_label.h"
#include "widgets/scaled_slider_view.h"
#include "widgets/segmented_picker_view.h"
#include "widgets/sheet_text.h"
#include "widgets/slider_value.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int sliderScale = 1000;
constexpr int nameWidth = 55;
constexpr int valueWidth = 38;

const QStringList& cornerTitles()
{
    static const QStringList titles{QStringLiteral("Top left"), QStringLiteral("Top right"),
                                    QStringLiteral("Bottom left"), QStringLiteral("Bottom right")};
    return titles;
}

QFont monospacedDigits(QFont font)
{
    font.setFamily(QStringLiteral("monospace"));
    font.setStyleHint(QFont::Monospace);
    return font;
}

} // namespace

FramingControlsView::FramingControlsView(VideoEditorState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("framingControls"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* header = new QWidget(this);
    header->setToolTip(QStringLiteral("Framing applies to this layout throughout the recording"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    layout_ = SheetText::label(QString(), SheetText::Style::caption, true, header);
    layout_->setObjectName(QStringLiteral("framingLayout"));
    headerRow->addWidget(layout_, 1);
    reset_ = new QToolButton(header);
    reset_->setObjectName(QStringLiteral("resetFraming"));
    reset_->setText(QStringLiteral("Reset"));
    EditorActionStyle::attach(reset_, false);
    connect(reset_, &QToolButton::clicked, &state_, &VideoEditorState::resetFraming);
    headerRow->addWidget(reset_);
    column->addWidget(header);

    scale_ = new SegmentedPickerView(QStringLiteral("Scale"), this);
    scale_->setObjectName(QStringLiteral("framingScale"));
    scale_->setToolTip(QStringLiteral("Fit shows the entire feed. Fill crops it to cover the frame."));
    scale_->addSegment(QStringLiteral("Fit"), QStringLiteral("fit"));
    scale_->addSegment(QStringLiteral("Fill"), QStringLiteral("fill"));
    connect(scale_, &SegmentedPickerView::picked, this, [this](const QString& value) {
        VideoFraming framing = state_.framing(camera_, key_);
        const bool fill = value == u"fill";
        if (framing.fill == fill)
            return;
        framing.fill = fill;
        state_.setFraming(framing, camera_, key_);
        state_.commitAndRebuild();
    });
    column->addWidget(scale_);

    zoom_ = addSliderRow(QStringLiteral("framingZoom"), QStringLiteral("Zoom"), QStringLiteral("Zoom"), 1, 4, this);
    across_ = addSliderRow(QStringLiteral("framingAcross"), QStringLiteral("Across"), QStringLiteral("Across"), -1, 1, this);
    vertical_ =
        addSliderRow(QStringLiteral("framingVertical"), QStringLiteral("Vertical"), QStringLiteral("Vertical"), -1, 1, this);
    const auto bindFraming = [this](const SliderRow& row, double VideoFraming::*field) {
        bindSlider(
            row.slider, [this, field](int position) { editFraming(field, SliderValue::value(position, sliderScale)); },
            [this] { state_.commitAndRebuild(); });
    };
    bindFraming(zoom_, &VideoFraming::zoom);
    bindFraming(across_, &VideoFraming::x);
    bindFraming(vertical_, &VideoFraming::y);

    overlay_ = new QWidget(this);
    overlay_->setObjectName(QStringLiteral("cameraOverlay"));
    auto* overlayColumn = new QVBoxLayout(overlay_);
    overlayColumn->setContentsMargins(0, 0, 0, 0);
    overlayColumn->setSpacing(8);
    auto* divider = new QFrame(overlay_);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    overlayColumn->addWidget(divider);
    size_ = addSliderRow(QStringLiteral("cameraSize"), QStringLiteral("Overlay"), QStringLiteral("Camera overlay size"),
                         0.15, 0.9, overlay_);
    bindSlider(
        size_.slider,
        [this](int position) {
            state_.setCameraSize(SliderValue::value(position, sliderScale));
            size_.value->setText(percentLabel(state_.project().edits.cameraSize));
        },
        [this] { state_.commitAndRebuild(); });

    auto* cornerRow = new QHBoxLayout;
    auto* cornerName = SheetText::label(QStringLiteral("Corner"), SheetText::Style::caption, false, overlay_);
    cornerName->setFixedWidth(nameWidth);
    cornerRow->addWidget(cornerName);
    corner_ = new QComboBox(overlay_);
    corner_->setObjectName(QStringLiteral("cameraCorner"));
    corner_->setAccessibleName(QStringLiteral("Corner"));
    corner_->addItems(cornerTitles());
    connect(corner_, &QComboBox::activated, this, [this](int index) { state_.setCameraCorner(index); });
    cornerRow->addWidget(corner_, 1);
    overlayColumn->addLayout(cornerRow);

    mirror_ = new QCheckBox(QStringLiteral("Mirror camera"), overlay_);
    mirror_->setObjectName(QStringLiteral("mirrorCamera"));
    connect(mirror_, &QCheckBox::toggled, this, [this](bool on) { state_.setMirrorCamera(on); });
    overlayColumn->addWidget(mirror_);
    column->addWidget(overlay_);
}

FramingControlsView::SliderRow FramingControlsView::addSliderRow(const QString& objectName, const QString& name,
                                                                 const QString& accessibleName, double from, double to,
                                                                 QWidget* parent)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* label = SheetText::label(name, SheetText::Style::caption, false, parent);
    label->setFixedWidth(nameWidth);
    row->addWidget(label);
    SliderRow result;
    result.slider = scaledSlider(objectName, accessibleName, from, to, sliderScale, parent);
    row->addWidget(result.slider, 1);
    result.value = new QLabel(parent);
    result.value->setObjectName(objectName + QStringLiteral("Value"));
    SheetText::setStyle(result.value, SheetText::Style::caption);
    result.value->setFont(monospacedDigits(result.value->font()));
    result.value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    result.value->setFixedWidth(valueWidth);
    row->addWidget(result.value);
    static_cast<QVBoxLayout*>(parent->layout())->addLayout(row);
    return result;
}

void FramingControlsView::editFraming(double VideoFraming::*field, double value)
{
    VideoFraming framing = state_.framing(camera_, key_);
    framing.*field = value;
    state_.setFraming(framing, camera_, key_);
}

void FramingControlsView::show(const SliderRow& row, double value)
{
    row.value->setText(percentLabel(value));
    // The slider being dragged stays where the user holds it.
    if (row.slider->isSliderDown())
        return;
    const QSignalBlocker quiet(row.slider);
    row.slider->setValue(SliderValue::position(value, sliderScale));
}

void FramingControlsView::refresh(bool camera)
{
    const bool dragging = zoom_.slider->isSliderDown() || across_.slider->isSliderDown() ||
                          vertical_.slider->isSliderDown();
    if (!dragging) {
        camera_ = camera;
        key_ = state_.framingLayout();
    }
    const VideoEdits& edits = state_.project().edits;
    const std::optional<CameraLayout> layout = CameraLayout::fromRawValue(key_);
    layout_->setText(QStringLiteral("Layout: ") + (layout ? layout->title() : key_));
    const VideoFraming framing = state_.framing(camera_, key_);
    scale_->setValue(framing.fill ? QStringLiteral("fill") : QStringLiteral("fit"));
    show(zoom_, framing.zoom);
    show(across_, framing.x);
    show(vertical_, framing.y);

    overlay_->setVisible(camera_);
    show(size_, edits.cameraSize);
    const qint64 corner = edits.cameraCornerAt(state_.time());
    if (corner_->currentIndex() != corner) {
        const QSignalBlocker quiet(corner_);
        corner_->setCurrentIndex(corner >= 0 && corner < 4 ? int(corner) : -1);
    }
    if (mirror_->isChecked() != edits.mirrorCamera) {
        const QSignalBlocker quiet(mirror_);
        mirror_->setChecked(edits.mirrorCamera);
    }
}

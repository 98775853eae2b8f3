#include "video-editor/audio_volumes_view.h"

#include "timeline/slider_binding_view.h"
#include "video-editor/inspector_section_view.h"
#include "video-editor/video_editor_state.h"
#include "widgets/palette_icon.h"
#include "widgets/scaled_slider_view.h"
#include "widgets/slider_value.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Thousandths: fine enough to read as continuous.
constexpr int volumeScale = 1000;

void showVolume(QSlider* slider, float volume)
{
    const QSignalBlocker block(slider);
    // A damaged file's value that is no number shows as silence and stays as stored.
    slider->setValue(SliderValue::position(std::isfinite(volume) ? volume : 0.0, volumeScale));
}

} // namespace

AudioVolumesView::AudioVolumesView(VideoEditorState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("audioVolumes"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    microphoneSlider_ =
        scaledSlider(QStringLiteral("microphoneVolume"), QStringLiteral("Microphone volume"), 0, 1, volumeScale, this);
    microphone_ = volumeBlock(QStringLiteral("Microphone"), QStringLiteral("mic"), microphoneSlider_);
    microphone_->setObjectName(QStringLiteral("microphoneBlock"));
    column->addWidget(microphone_);
    systemSlider_ =
        scaledSlider(QStringLiteral("systemVolume"), QStringLiteral("Computer audio volume"), 0, 1, volumeScale, this);
    system_ = volumeBlock(QStringLiteral("Computer audio"), QStringLiteral("speaker.wave.2"), systemSlider_);
    system_->setObjectName(QStringLiteral("systemBlock"));
    column->addWidget(system_);
    none_ = InspectorSection::note(QStringLiteral("noAudio"), QStringLiteral("No audio was recorded."), false, this);
    column->addWidget(none_);

    auto bind = [this](QSlider* slider, float VideoEdits::*field) {
        connect(slider, &QSlider::sliderPressed, this, [this] { state_.volumeEditingChanged(true); });
        bindSlider(
            slider,
            [this, field](int position) {
                CaptureProject project = state_.project();
                project.edits.*field = float(SliderValue::value(position, volumeScale));
                state_.setProject(project);
            },
            [this] { state_.volumeEditingChanged(false); });
    };
    bind(microphoneSlider_, &VideoEdits::microphoneVolume);
    bind(systemSlider_, &VideoEdits::systemVolume);
    drawSymbols();
    refresh();
}

void AudioVolumesView::drawSymbols()
{
    for (const auto& [label, symbol] : symbols_)
        label->setPixmap(PaletteIcon::inked(symbol).pixmap(label->size(), devicePixelRatioF()));
}

void AudioVolumesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        drawSymbols();
}

QWidget* AudioVolumesView::volumeBlock(const QString& title, const QString& symbol, QSlider* slider)
{
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QWidget(block);
    auto* line = new QHBoxLayout(label);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    auto* text = new QLabel(title, label);
    QFont caption = text->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    text->setFont(caption);
    auto* icon = new QLabel(label);
    const int side = QFontMetrics(caption).height();
    icon->setFixedSize(side, side);
    symbols_.append({icon, symbol});
    line->addWidget(icon);
    line->addWidget(text);
    line->addStretch(1);
    column->addWidget(label);
    slider->setParent(block);
    column->addWidget(slider);
    return block;
}

void AudioVolumesView::refresh()
{
    const CaptureProject& project = state_.project();
    microphone_->setVisible(project.microphone.has_value());
    system_->setVisible(project.systemAudio.has_value());
    none_->setVisible(!project.microphone && !project.systemAudio);
    // A slider held by the user shows its own position.
    if (!microphoneSlider_->isSliderDown())
        showVolume(microphoneSlider_, project.edits.microphoneVolume);
    if (!systemSlider_->isSliderDown())
        showVolume(systemSlider_, project.edits.systemVolume);
}

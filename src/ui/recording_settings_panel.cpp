#include "ui/recording_settings_panel.h"

#include "capture/input_level_meter_view.h"
#include "model/camera_layout.h"
#include "timeline/click_effects_panel.h"
#include "ui/camera_effects_help_view.h"
#include "ui/capture_panel.h"
#include "ui/session_state.h"
#include "widgets/palette_icon.h"
#include "widgets/segmented_picker_view.h"
#include "widgets/sheet_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

using SheetText::Style;

// The slider works in thousandths of the canvas width.
constexpr int sliderScale = 1000;

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QVBoxLayout* column(QWidget* widget)
{
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return layout;
}

QCheckBox* toggle(const QString& title, const QString& icon)
{
    auto* box = new QCheckBox(title);
    box->setIcon(PaletteIcon::inked(icon));
    return box;
}

QPushButton* captionButton(const QString& title)
{
    auto* button = new QPushButton(title);
    SheetText::setStyle(button, Style::caption);
    return button;
}

// Items are tagged with their value; a value that is not listed leaves no item chosen.
void choose(QComboBox* picker, const QVariant& value)
{
    const QSignalBlocker block(picker);
    picker->setCurrentIndex(picker->findData(value));
}

} // namespace

RecordingSettingsPanel::RecordingSettingsPanel(CapturePanel& panel, QWidget* parent) : QWidget(parent), panel_(panel)
{
    QVBoxLayout* page = column(this);
    tabs_ = new SegmentedPickerView(QStringLiteral("Recording settings"));
    tabs_->setObjectName(QStringLiteral("recordingTabs"));
    tabs_->addSegment(QStringLiteral("Audio"), QStringLiteral("audio"));
    tabs_->addSegment(QStringLiteral("Camera"), QStringLiteral("camera"));
    tabs_->addSegment(QStringLiteral("Clicks"), QStringLiteral("clicks"));
    connect(tabs_, &SegmentedPickerView::picked, &panel_, &CapturePanel::setRecordingTab);
    page->addWidget(tabs_);
    page->addWidget(audio_ = audioTab());
    page->addWidget(camera_ = cameraTab());
    page->addWidget(clicks_ = clicksTab());
    page->addWidget(divider());

    SessionState& model = panel_.session();
    guide_ = toggle(QStringLiteral("Create step guide"), QStringLiteral("list.number"));
    guide_->setObjectName(QStringLiteral("createStepGuide"));
    connect(guide_, &QCheckBox::toggled, &model, &SessionState::requestVideoGuide);
    page->addWidget(guide_);
    page->addWidget(
        SheetText::label(QStringLiteral("Each click captures a screenshot and an editable step while you record."),
                         Style::caption, true));
    typingNote_ =
        SheetText::label(QStringLiteral("Typing actions are included. Password values and raw keystrokes are not stored."),
                         Style::caption, true);
    typingNote_->setObjectName(QStringLiteral("typingNote"));
    page->addWidget(typingNote_);
    problem_ = SheetText::label({}, Style::caption, false);
    problem_->setObjectName(QStringLiteral("previewProblem"));
    problem_->setStyleSheet(QStringLiteral("color: #FF9500;"));
    page->addWidget(problem_);
    auto* reread = captionButton(QStringLiteral("Refresh devices"));
    reread->setObjectName(QStringLiteral("refreshDevices"));
    connect(reread, &QPushButton::clicked, &panel_, &CapturePanel::refreshDevices);
    page->addWidget(reread, 0, Qt::AlignLeft);

    connect(&panel_, &CapturePanel::changed, this, &RecordingSettingsPanel::refresh);
    connect(&panel_, &CapturePanel::devicesChanged, this, &RecordingSettingsPanel::refreshDevices);
    connect(&panel_, &CapturePanel::previewProblemChanged, this, &RecordingSettingsPanel::refresh);
    for (auto signal : {&SessionState::videoGuideEnabledChanged, &SessionState::cameraPreviewChanged})
        connect(&model, signal, this, &RecordingSettingsPanel::refresh);
    connect(&model, &SessionState::microphoneLevelChanged, this, &RecordingSettingsPanel::refreshLevel);
    refreshDevices();
    refresh();
}

QWidget* RecordingSettingsPanel::audioTab()
{
    auto* tab = new QWidget;
    QVBoxLayout* rows = column(tab);
    rows->addWidget(SheetText::label(QStringLiteral("Recording audio"), Style::headline, false));
    microphone_ = toggle(QStringLiteral("Microphone"), QStringLiteral("mic"));
    connect(microphone_, &QCheckBox::toggled, &panel_, &CapturePanel::setMicrophone);
    rows->addWidget(microphone_);

    microphoneDetails_ = new QWidget;
    QVBoxLayout* details = column(microphoneDetails_);
    input_ = new QComboBox;
    input_->setObjectName(QStringLiteral("microphonePicker"));
    input_->setAccessibleName(QStringLiteral("Input"));
    input_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    input_->setMinimumContentsLength(12);
    connect(input_, &QComboBox::activated, this,
            [this](int index) { panel_.setMicrophoneDevice(input_->itemData(index).toString()); });
    details->addWidget(input_);
    meter_ = new InputLevelMeterView(QStringLiteral("Microphone"));
    details->addWidget(meter_);
    // Noise suppression is a sound-server filter here: it shows up as an input of its own.
    auto* modes = new QPushButton(QStringLiteral("Microphone modes…"));
    modes->setEnabled(false);
    details->addWidget(modes, 0, Qt::AlignLeft);
    details->addWidget(SheetText::label(QStringLiteral("Microphone modes such as noise suppression come from your sound "
                                                       "server: choose its noise-cancelling input above when it "
                                                       "offers one. It is applied while recording."),
                                        Style::caption, true));
    rows->addWidget(microphoneDetails_);
    rows->addWidget(divider());
    systemAudio_ = toggle(QStringLiteral("Computer audio"), QStringLiteral("speaker.wave.2"));
    connect(systemAudio_, &QCheckBox::toggled, &panel_, &CapturePanel::setSystemAudio);
    rows->addWidget(systemAudio_);
    rows->addWidget(SheetText::label(QStringLiteral("Audio from other apps on your computer."), Style::caption, true));
    return tab;
}

QWidget* RecordingSettingsPanel::cameraTab()
{
    auto* tab = new QWidget;
    QVBoxLayout* rows = column(tab);
    cameraToggle_ = toggle(QStringLiteral("Camera"), QStringLiteral("web.camera"));
    connect(cameraToggle_, &QCheckBox::toggled, &panel_, &CapturePanel::setCamera);
    rows->addWidget(cameraToggle_);

    cameraDetails_ = new QWidget;
    QVBoxLayout* details = column(cameraDetails_);
    cameraPicker_ = new QComboBox;
    cameraPicker_->setObjectName(QStringLiteral("cameraPicker"));
    cameraPicker_->setAccessibleName(QStringLiteral("Camera"));
    cameraPicker_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cameraPicker_->setMinimumContentsLength(12);
    connect(cameraPicker_, &QComboBox::activated, this,
            [this](int index) { panel_.setCameraDevice(cameraPicker_->itemData(index).toString()); });
    details->addWidget(cameraPicker_);

    // The title above its picker: side by side, the narrow panel cuts the choice's text.
    auto labelled = [details](const QString& title, QComboBox* picker) {
        auto* row = new QVBoxLayout;
        row->setSpacing(2);
        auto* label = new QLabel(title);
        label->setBuddy(picker);
        row->addWidget(label);
        row->addWidget(picker);
        details->addLayout(row);
    };
    layout_ = new QComboBox;
    layout_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    layout_->setMinimumContentsLength(3);
    layout_->setObjectName(QStringLiteral("layoutPicker"));
    for (const CameraLayout layout : CameraLayout::allCases())
        layout_->addItem(layout.title(), layout.rawValue());
    connect(layout_, &QComboBox::activated, this,
            [this](int index) { panel_.setRecordingLayout(layout_->itemData(index).toString()); });
    labelled(QStringLiteral("Starting layout"), layout_);
    corner_ = new QComboBox;
    corner_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    corner_->setMinimumContentsLength(3);
    corner_->setObjectName(QStringLiteral("cornerPicker"));
    const char* corners[] = {"Top left", "Top right", "Bottom left", "Bottom right"};
    for (int corner = 0; corner < 4; ++corner)
        corner_->addItem(QString::fromLatin1(corners[corner]), corner);
    connect(corner_, &QComboBox::activated, this,
            [this](int index) { panel_.setRecordingCorner(corner_->itemData(index).toInt()); });
    labelled(QStringLiteral("Overlay corner"), corner_);

    overlaySize_ = new QWidget;
    overlaySize_->setObjectName(QStringLiteral("overlaySize"));
    QVBoxLayout* size = column(overlaySize_);
    auto* figureRow = new QHBoxLayout;
    figureRow->addWidget(new QLabel(QStringLiteral("Overlay size")));
    figureRow->addStretch();
    overlayFigure_ = new QLabel;
    overlayFigure_->setObjectName(QStringLiteral("overlayFigure"));
    overlayFigure_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    overlayFigure_->setForegroundRole(QPalette::PlaceholderText);
    figureRow->addWidget(overlayFigure_);
    size->addLayout(figureRow);
    overlaySlider_ = new QSlider(Qt::Horizontal);
    overlaySlider_->setObjectName(QStringLiteral("overlaySlider"));
    overlaySlider_->setRange(int(0.15 * sliderScale), int(0.9 * sliderScale));
    overlaySlider_->setAccessibleName(QStringLiteral("Camera overlay size"));
    connect(overlaySlider_, &QSlider::valueChanged, this,
            [this](int value) { panel_.setRecordingCameraSize(double(value) / sliderScale); });
    size->addWidget(overlaySlider_);
    auto* formatSize = captionButton(QStringLiteral("Use size for this format"));
    formatSize->setObjectName(QStringLiteral("useFormatSize"));
    connect(formatSize, &QPushButton::clicked, this, [this] { panel_.setRecordingCameraSize(0); });
    size->addWidget(formatSize, 0, Qt::AlignLeft);
    details->addWidget(overlaySize_);

    // Linux has no system camera effects to open; the button says so where the user looks.
    effects_ = new QPushButton(QStringLiteral("Camera effects…"));
    effects_->setObjectName(QStringLiteral("cameraEffects"));
    connect(effects_, &QPushButton::clicked, this, [this] {
        panel_.session().showNotice(QStringLiteral("Linux offers no system camera effects. Effects that the camera "
                                                "applies itself are recorded."));
    });
    details->addWidget(effects_, 0, Qt::AlignLeft);
    effectsHelp_ = new QPushButton(QStringLiteral("Camera effects availability…"));
    effectsHelp_->setObjectName(QStringLiteral("cameraEffectsHelp"));
    connect(effectsHelp_, &QPushButton::clicked, this, &RecordingSettingsPanel::showEffectsHelp);
    details->addWidget(effectsHelp_, 0, Qt::AlignLeft);
    details->addWidget(
        SheetText::label(QStringLiteral("Effects are recorded into the camera video."), Style::caption, true));
    rows->addWidget(cameraDetails_);
    return tab;
}

QWidget* RecordingSettingsPanel::clicksTab()
{
    auto* tab = new QWidget;
    QVBoxLayout* rows = column(tab);
    rows->addWidget(SheetText::label(QStringLiteral("Mouse clicks"), Style::headline, false));
    clickControls_ =
        new ClickEffectsControls({[this] { return panel_.clickEffects(); },
                                  [this](const ClickEffects& effects) { panel_.setClickEffects(effects); }},
                                 {});
    rows->addWidget(clickControls_);
    rows->addWidget(SheetText::label(QStringLiteral("Click positions and timing are saved locally while recording, so "
                                                    "effects can be changed in the editor. No keystrokes are "
                                                    "collected."),
                                     Style::caption, true));
    return tab;
}

void RecordingSettingsPanel::showEffectsHelp()
{
    if (!effectsPopup_) {
        effectsPopup_ = new QFrame(this, Qt::Popup);
        effectsPopup_->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(effectsPopup_);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new CameraEffectsHelpView(panel_));
    }
    effectsPopup_->adjustSize();
    effectsPopup_->move(effectsHelp_->mapToGlobal(QPoint(0, effectsHelp_->height() + 4)));
    effectsPopup_->show();
}

void RecordingSettingsPanel::refreshDevices()
{
    {
        const QSignalBlocker block(input_);
        input_->clear();
        input_->addItem(panel_.systemDefaultMicrophoneTitle(), QString());
        for (const CaptureDevice& device : panel_.microphones())
            input_->addItem(device.localizedName, device.uniqueID);
    }
    {
        const QSignalBlocker block(cameraPicker_);
        cameraPicker_->clear();
        cameraPicker_->addItem(QStringLiteral("System default"), QString());
        for (const CaptureDevice& device : panel_.cameras())
            cameraPicker_->addItem(device.localizedName, device.uniqueID);
    }
    refresh();
}

void RecordingSettingsPanel::refreshLevel()
{
    meter_->setLevel(panel_.session().microphoneLevel());
}

void RecordingSettingsPanel::refresh()
{
    const SessionState& model = panel_.session();
    const QString tab = panel_.recordingTab();
    tabs_->setValue(tab);
    audio_->setVisible(tab == QLatin1String("audio"));
    camera_->setVisible(tab == QLatin1String("camera"));
    clicks_->setVisible(tab == QLatin1String("clicks"));

    const QSignalBlocker blockMicrophone(microphone_);
    microphone_->setChecked(panel_.microphone());
    microphoneDetails_->setVisible(panel_.microphone());
    choose(input_, panel_.microphoneDevice());
    const QSignalBlocker blockSystem(systemAudio_);
    systemAudio_->setChecked(panel_.systemAudio());

    const QSignalBlocker blockCamera(cameraToggle_);
    cameraToggle_->setChecked(panel_.camera());
    cameraDetails_->setVisible(panel_.camera());
    choose(cameraPicker_, panel_.cameraDevice());
    choose(layout_, panel_.recordingLayout());
    choose(corner_, panel_.recordingCorner());
    overlaySize_->setVisible(panel_.showsOverlaySize());
    const double size = panel_.effectiveCameraSize();
    overlayFigure_->setText(ClickEffectsControls::percentage(size));
    if (std::isfinite(size)) {
        const QSignalBlocker blockSlider(overlaySlider_);
        overlaySlider_->setValue(int(std::lround(size * sliderScale)));
    }
    const bool frame = !model.cameraPreview().isNull();
    effects_->setEnabled(frame);
    effectsHelp_->setEnabled(frame);

    clickControls_->refresh();

    const QSignalBlocker blockGuide(guide_);
    guide_->setChecked(model.videoGuideEnabled());
    typingNote_->setVisible(model.videoGuideEnabled());
    const QString problem = panel_.previewProblem();
    problem_->setText(problem);
    // The live layout tells it under the preview already; said once is enough.
    problem_->setVisible(!problem.isEmpty() && panel_.preview() != CapturePanel::Preview::liveLayout);
    refreshLevel();
}

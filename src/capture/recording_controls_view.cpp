#include "capture/recording_controls_view.h"

#include "widgets/camera_layout_icon.h"
#include "capture/input_level_meter_view.h"
#include "capture/recording_controls.h"
#include "capture/recording_layout_preview_view.h"
#include "capture/recording_overlay.h"
#include "capture/video_guide_controls_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QtMath>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor background = QColor::fromRgbF(0.1f, 0.11f, 0.15f);
const QColor ink(235, 235, 245);
const QString orange = QStringLiteral("color: #ff9f0a;");
const QString secondary = QStringLiteral("color: rgba(235, 235, 245, 0.6);");

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// A microphone on its stand, in the caption's height.
QPixmap microphoneSymbol(int height, qreal ratio)
{
    const qreal w = height * 0.7;
    QPixmap pixmap(QSize(qCeil(w * ratio), qCeil(height * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink, 1.2, Qt::SolidLine, Qt::RoundCap));
    const qreal h = height;
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(w * 0.3, 0.5, w * 0.4, h * 0.58), w * 0.2, w * 0.2);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(w * 0.1, h * 0.2, w * 0.8, h * 0.55), 180 * 16, 180 * 16);
    p.drawLine(QPointF(w / 2, h * 0.75), QPointF(w / 2, h - 1));
    p.drawLine(QPointF(w * 0.25, h - 1), QPointF(w * 0.75, h - 1));
    return pixmap;
}

QHBoxLayout* rowIn(QWidget* w)
{
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

QVBoxLayout* columnIn(QWidget* w, int spacing)
{
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

QPalette darkPalette(QPalette p)
{
    const QColor text(235, 235, 245);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, QColor(44, 46, 56));
    p.setColor(QPalette::AlternateBase, QColor(54, 56, 66));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(58, 60, 72));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, QColor(94, 92, 230));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(235, 235, 245, 110));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(235, 235, 245, 90));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(235, 235, 245, 90));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(235, 235, 245, 90));
    return p;
}

} // namespace

RecordingControlsView::RecordingControlsView(RecordingOverlay& overlay, StepGuideRecording* guide, QWidget* parent)
    : QWidget(parent), overlay_(&overlay)
{
    setPalette(darkPalette(palette()));
    setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(panelWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // Header.
    auto* header = new QWidget(this);
    auto* headerRow = rowIn(header);
    auto* grip = new QLabel(QStringLiteral("⠿"), header);
    grip->setStyleSheet(secondary);
    stateMark_ = new QLabel(QStringLiteral("●"), header);
    title_ = new QLabel(header);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    figure_ = new QLabel(header);
    figure_->setFont(QFont(QStringLiteral("monospace")));
    figure_->setStyleSheet(secondary);
    headerRow->addWidget(grip);
    headerRow->addWidget(stateMark_);
    headerRow->addWidget(title_);
    headerRow->addStretch();
    headerRow->addWidget(figure_);
    column->addWidget(header);

    // Window framing.
    windowFraming_ = new QWidget(this);
    auto* framingColumn = columnIn(windowFraming_, 12);
    auto* formatRow = new QWidget(windowFraming_);
    auto* formatLayout = rowIn(formatRow);
    format_ = new QComboBox(formatRow);
    format_->setAccessibleName(QStringLiteral("Format"));
    for (const CaptureFormat f : CaptureFormat::allCases())
        format_->addItem(f.title(), f.rawValue());
    fitWindow_ = new QCheckBox(QStringLiteral("Fit whole window"), formatRow);
    formatLayout->addWidget(format_);
    formatLayout->addWidget(fitWindow_);
    formatLayout->addStretch();
    cropRow_ = new QWidget(windowFraming_);
    auto* cropLayout = rowIn(cropRow_);
    crop_ = new QSlider(Qt::Horizontal, cropRow_);
    crop_->setRange(10, 100);
    crop_->setAccessibleName(QStringLiteral("Crop size"));
    cropLayout->addWidget(caption(QStringLiteral("Crop size"), cropRow_));
    cropLayout->addWidget(crop_, 1);
    windowHint_ = caption(QString(), windowFraming_);
    windowHint_->setStyleSheet(secondary);
    framingColumn->addWidget(formatRow);
    framingColumn->addWidget(cropRow_);
    framingColumn->addWidget(windowHint_);
    column->addWidget(windowFraming_);

    regionHint_ =
        caption(QStringLiteral("Drag inside the frame to move it. Drag a corner to resize before clicking Record."),
                this);
    regionHint_->setStyleSheet(secondary);
    column->addWidget(regionHint_);
    cornerHint_ = caption(RecordingOverlay::cornerHint, this);
    cornerHint_->setStyleSheet(secondary);
    column->addWidget(cornerHint_);

    // Exact size.
    pixelRow_ = new QWidget(this);
    auto* pixelColumn = new QVBoxLayout(pixelRow_);
    pixelColumn->setContentsMargins(0, 0, 0, 0);
    auto* fields = new QWidget(pixelRow_);
    auto* fieldRow = rowIn(fields);
    pixelWidth_ = new QLineEdit(fields);
    pixelWidth_->setPlaceholderText(QStringLiteral("Width"));
    pixelWidth_->setAccessibleName(QStringLiteral("Capture width in pixels"));
    pixelHeight_ = new QLineEdit(fields);
    pixelHeight_->setPlaceholderText(QStringLiteral("Height"));
    pixelHeight_->setAccessibleName(QStringLiteral("Capture height in pixels"));
    auto* apply = new QPushButton(QStringLiteral("Apply"), fields);
    fieldRow->addWidget(caption(QStringLiteral("Pixels"), fields));
    fieldRow->addWidget(pixelWidth_);
    fieldRow->addWidget(new QLabel(QStringLiteral("×"), fields));
    fieldRow->addWidget(pixelHeight_);
    fieldRow->addWidget(apply);
    pixelHint_ = caption(QString(), pixelRow_);
    pixelColumn->addWidget(fields);
    pixelColumn->addWidget(pixelHint_);
    column->addWidget(pixelRow_);

    problem_ = caption(QString(), this);
    problem_->setStyleSheet(orange);
    column->addWidget(problem_);

    // Inputs.
    deviceRow_ = new QWidget(this);
    auto* deviceLayout = rowIn(deviceRow_);
    deviceLayout->setSpacing(12);
    layoutPreview_ = new RecordingLayoutPreviewView(deviceRow_);
    layoutPreview_->setFixedSize(144, 81);
    layoutPreview_->setAccessibleName(QStringLiteral("Camera layout preview"));
    microphone_ = new QWidget(deviceRow_);
    auto* microphoneColumn = columnIn(microphone_, 5);
    auto* microphoneTitle = new QWidget(microphone_);
    auto* microphoneTitleRow = rowIn(microphoneTitle);
    microphoneTitleRow->setSpacing(4);
    QLabel* microphoneText = caption(QStringLiteral("Microphone"), microphoneTitle);
    microphoneText->setWordWrap(false);
    auto* microphoneMark = new QLabel(microphoneTitle);
    microphoneMark->setPixmap(microphoneSymbol(QFontMetrics(microphoneText->font()).height() - 2, devicePixelRatioF()));
    microphoneTitleRow->addWidget(microphoneMark);
    microphoneTitleRow->addWidget(microphoneText);
    microphoneTitleRow->addStretch();
    microphoneMeter_ = new InputLevelMeterView(QStringLiteral("Input"), microphone_);
    microphoneMeter_->setAccessibleName(QStringLiteral("Microphone input level"));
    microphoneColumn->addWidget(microphoneTitle);
    microphoneColumn->addWidget(microphoneMeter_);
    deviceLayout->addWidget(layoutPreview_, 0, Qt::AlignVCenter);
    deviceLayout->addWidget(microphone_, 1, Qt::AlignVCenter);
    deviceLayout->addStretch();
    column->addWidget(deviceRow_);

    systemMeter_ = new InputLevelMeterView(QStringLiteral("Computer audio"), this);
    column->addWidget(systemMeter_);

    if (guide) {
        guide_ = new VideoGuideControlsView(
            guide,
            [this] {
                if (overlay_ && overlay_->model())
                    overlay_->model()->startVideoGuide();
            },
            this);
        column->addWidget(guide_);
    }

    // Footers.
    framingFooter_ = new QWidget(this);
    auto* framingRow = rowIn(framingFooter_);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), framingFooter_);
    record_ = new QPushButton(QStringLiteral("Record"), framingFooter_);
    record_->setDefault(true);
    record_->setStyleSheet(
        QStringLiteral("QPushButton { background: #ff3b30; color: white; border-radius: 6px; padding: 4px 14px; }"
                       "QPushButton:disabled { background: #6b2a27; color: #bbb; }"));
    framingRow->addWidget(cancel);
    framingRow->addStretch();
    framingRow->addWidget(record_);
    column->addWidget(framingFooter_);

    recordingFooter_ = new QWidget(this);
    auto* recordingRow = rowIn(recordingFooter_);
    pause_ = new QPushButton(QStringLiteral("Pause"), recordingFooter_);
    stop_ = new QPushButton(QStringLiteral("■ Stop"), recordingFooter_);
    stop_->setStyleSheet(record_->styleSheet());
    layoutMenu_ = new QToolButton(recordingFooter_);
    layoutMenu_->setToolTip(QStringLiteral("Camera layout"));
    layoutMenu_->setAccessibleName(QStringLiteral("Camera layout"));
    layoutMenu_->setPopupMode(QToolButton::InstantPopup);
    layoutMenu_->setIconSize(QSize(CameraLayoutIcon::width, CameraLayoutIcon::height));
    auto* layouts = new QMenu(layoutMenu_);
    layouts->setPalette(palette());
    for (const CameraLayout layout : CameraLayout::allCases()) {
        QAction* action = layouts->addAction(CameraLayoutIcon::icon(layout, ink), layout.title());
        action->setData(layout.rawValue());
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, layout] {
            if (overlay_ && overlay_->model())
                overlay_->model()->switchLayout(layout);
        });
    }
    layoutMenu_->setMenu(layouts);
    recordingRow->addWidget(layoutMenu_);
    recordingRow->addStretch();
    recordingRow->addWidget(pause_);
    recordingRow->addWidget(stop_);
    column->addWidget(recordingFooter_);

    startingFooter_ = new QWidget(this);
    auto* startingRow = rowIn(startingFooter_);
    cancelStart_ = new QPushButton(QStringLiteral("Cancel"), startingFooter_);
    startingNote_ = caption(QString(), startingFooter_);
    startingNote_->setStyleSheet(secondary);
    startingNote_->setWordWrap(false);
    startingRow->addWidget(cancelStart_);
    startingRow->addStretch();
    startingRow->addWidget(startingNote_);
    column->addWidget(startingFooter_);

    connect(format_, &QComboBox::activated, this, [this](int index) {
        if (const auto f = CaptureFormat::fromRawValue(format_->itemData(index).toString()); f && overlay_)
            overlay_->setFormat(*f);
    });
    connect(fitWindow_, &QCheckBox::toggled, this, [this](bool on) {
        if (overlay_)
            overlay_->setFitWindow(on);
    });
    connect(crop_, &QSlider::valueChanged, this, [this](int value) {
        if (overlay_ && std::lround(overlay_->fraction() * 100) != value)
            overlay_->setFraction(value / 100.0);
    });
    connect(apply, &QPushButton::clicked, this, &RecordingControlsView::applyPixelFields);
    const auto cancelOverlay = [this] {
        if (overlay_)
            overlay_->cancel();
    };
    connect(cancel, &QPushButton::clicked, this, cancelOverlay);
    connect(cancelStart_, &QPushButton::clicked, this, cancelOverlay);
    connect(record_, &QPushButton::clicked, this, [this] {
        if (overlay_)
            overlay_->confirm();
    });
    connect(pause_, &QPushButton::clicked, this, [this] {
        if (overlay_ && overlay_->model())
            overlay_->model()->togglePause();
    });
    connect(stop_, &QPushButton::clicked, this, [this] {
        if (overlay_ && overlay_->model())
            overlay_->model()->stopRecording();
    });
    connect(&overlay, &RecordingOverlay::changed, this, &RecordingControlsView::refresh);
    if (RecordingModel* model = overlay.model()) {
        connect(model, &RecordingModel::stateChanged, this, &RecordingControlsView::refresh);
        connect(model, &RecordingModel::inputsChanged, this, &RecordingControlsView::refreshInputs);
    }
    refresh();
}

void RecordingControlsView::syncPixelFields()
{
    if (!overlay_)
        return;
    const QSize size = overlay_->pixelSize();
    pixelWidth_->setText(QString::number(size.width()));
    pixelHeight_->setText(QString::number(size.height()));
}

void RecordingControlsView::applyPixelFields()
{
    dimensionProblem_ =
        !overlay_ || !RecordingControls::applyPixelFields(*overlay_, pixelWidth_->text(), pixelHeight_->text());
    refresh();
}

void RecordingControlsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!std::exchange(synced_, true))
        syncPixelFields();
}

void RecordingControlsView::refresh()
{
    if (!overlay_)
        return;
    const RecordingOverlay& overlay = *overlay_;
    const RecordingControls::State state = RecordingControls::stateOf(overlay);
    const bool window = overlay.source().isWindow();

    const QString markColor = state.framing  ? QStringLiteral("#5e5ce6")
                              : state.paused ? QStringLiteral("#ff9f0a")
                                             : QStringLiteral("#ff453a");
    stateMark_->setStyleSheet(QStringLiteral("color: %1;").arg(markColor));
    title_->setText(RecordingControls::title(state));
    figure_->setText(RecordingControls::figure(overlay));

    windowFraming_->setVisible(state.framing && window);
    {
        const QSignalBlocker a(format_), b(fitWindow_), c(crop_);
        format_->setCurrentIndex(format_->findData(overlay.format().rawValue()));
        fitWindow_->setChecked(overlay.fitWindow());
        crop_->setValue(int(std::lround(overlay.fraction() * 100)));
    }
    cropRow_->setVisible(!overlay.fitWindow());
    windowHint_->setText(
        overlay.fitWindow()
            ? QStringLiteral("The entire window will fit inside your chosen canvas.")
            : QStringLiteral(
                "Drag inside the crop to move it. Drag a corner to resize. You can also resize the source window."));
    regionHint_->setVisible(state.framing && !window);
    cornerHint_->setVisible(state.framing && overlay.controlsComeFromCorner());
    pixelRow_->setVisible(state.framing);
    pixelHint_->setText(dimensionProblem_ ? RecordingControls::pixelProblemHint : RecordingControls::pixelHint);
    pixelHint_->setStyleSheet(dimensionProblem_ ? orange : secondary);
    problem_->setVisible(!overlay.message().isEmpty());
    problem_->setText(overlay.message());

    const RecordingControls::Inputs inputs = RecordingControls::inputsOf(overlay);
    deviceRow_->setVisible(inputs.deviceRow());
    layoutPreview_->setVisible(inputs.cameraPreview);
    if (inputs.cameraPreview) {
        RecordingLayoutPreview preview = inputs.preview;
        preview.image = layoutPreview_->preview().image;
        layoutPreview_->setPreview(std::move(preview));
    }
    microphone_->setVisible(inputs.microphone);
    systemMeter_->setVisible(inputs.systemAudio);
    refreshInputs();
    if (guide_) {
        guide_->setVisible(state.recording);
        guide_->setVideoPaused(state.paused);
        if (!state.recording)
            guide_->hide();
    }

    const RecordingControls::Footer footer = RecordingControls::footer(state);
    framingFooter_->setVisible(footer == RecordingControls::Footer::framing);
    record_->setEnabled(RecordingControls::canRecord(state));
    recordingFooter_->setVisible(footer == RecordingControls::Footer::recording);
    layoutMenu_->setVisible(inputs.layoutMenu);
    if (inputs.layoutMenu) {
        const CameraLayout active = overlay.model()->activeLayout();
        layoutMenu_->setIcon(CameraLayoutIcon::icon(active, ink));
        for (QAction* action : layoutMenu_->menu()->actions())
            action->setChecked(action->data().toString() == active.rawValue());
    }
    pause_->setText(RecordingControls::pauseTitle(state));
    pause_->setEnabled(RecordingControls::canPause(state));
    stop_->setEnabled(RecordingControls::canStop(state));
    startingFooter_->setVisible(footer == RecordingControls::Footer::starting);
    cancelStart_->setEnabled(RecordingControls::canCancelStart(state));
    startingNote_->setText(RecordingControls::startingNote(overlay));
    layout()->activate();
    resize(panelWidth, sizeHint().height());
}

void RecordingControlsView::refreshInputs()
{
    const RecordingModel* model = overlay_ ? overlay_->model() : nullptr;
    if (!model)
        return;
    if (layoutPreview_->isVisibleTo(this)) {
        const QImage picture = model->cameraPreview();
        layoutPreview_->setImage(picture.isNull() ? std::nullopt : std::optional(picture));
    }
    microphoneMeter_->setLevel(model->microphoneLevel());
    systemMeter_->setLevel(model->systemLevel());
}

void RecordingControlsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    painter.fillPath(shape, background);
    painter.setPen(QPen(QColor(255, 255, 255, 31), 1));
    painter.drawPath(shape);
}

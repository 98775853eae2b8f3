#include "capture/recording_controls_view.h"

#include "capture/recording_controls.h"
#include "capture/recording_overlay.h"
#include "capture/video_guide_controls_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor background = QColor::fromRgbF(0.1f, 0.11f, 0.15f);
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

QHBoxLayout* rowIn(QWidget* w)
{
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    return row;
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
    auto* framingColumn = new QVBoxLayout(windowFraming_);
    framingColumn->setContentsMargins(0, 0, 0, 0);
    framingColumn->setSpacing(12);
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
    if (RecordingModel* model = overlay.model())
        connect(model, &RecordingModel::stateChanged, this, &RecordingControlsView::refresh);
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
    pixelRow_->setVisible(state.framing);
    pixelHint_->setText(dimensionProblem_ ? RecordingControls::pixelProblemHint : RecordingControls::pixelHint);
    pixelHint_->setStyleSheet(dimensionProblem_ ? orange : secondary);
    problem_->setVisible(!overlay.message().isEmpty());
    problem_->setText(overlay.message());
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
    pause_->setText(RecordingControls::pauseTitle(state));
    pause_->setEnabled(RecordingControls::canPause(state));
    stop_->setEnabled(RecordingControls::canStop(state));
    startingFooter_->setVisible(footer == RecordingControls::Footer::starting);
    cancelStart_->setEnabled(RecordingControls::canCancelStart(state));
    startingNote_->setText(RecordingControls::startingNote(overlay));
    layout()->activate();
    resize(panelWidth, sizeHint().height());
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

#include "ui/capture_panel_view.h"

#include "capture/recording_presets_view.h"
#include "ui/capture_area_view.h"
#include "ui/capture_preview_view.h"
#include "ui/main_window.h"
#include "ui/recording_settings_panel.h"
#include "ui/screenshot_options_panel.h"
#include "ui/session_state.h"
#include "widgets/editor_action_style.h"
#include "widgets/palette_icon.h"
#include "widgets/segmented_picker_view.h"
#include "widgets/sheet_text.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

using SheetText::Style;

// The side panel's ground: the window colour in a rounded rectangle with a thin outline.
class SidePanel : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.fillPath(path, palette().color(QPalette::Window));
        QColor outline = palette().color(QPalette::PlaceholderText);
        outline.setAlphaF(outline.alphaF() * 0.5);
        painter.setPen(QPen(outline, 1));
        painter.drawPath(path);
    }
};

QLabel* symbolLabel(const QString& icon)
{
    auto* label = new QLabel;
    label->setPixmap(PaletteIcon::inked(icon).pixmap(16, 16));
    return label;
}

} // namespace

CapturePanelView::CapturePanelView(Defaults& defaults, SessionState& session, CapturePanel::Devices devices,
                                   RecordingPresets& presets, IntelligenceNote intelligenceNote, QWidget* parent)
    : QWidget(parent), panel_(new CapturePanel(defaults, session, std::move(devices), this)),
      intelligenceNote_(std::move(intelligenceNote))
{
    setObjectName(QStringLiteral("capturePanel"));
    // The capture area, the start button and the footer's buttons stay put under a notice.
    setProperty(MainWindow::keepsNoticeRoom, true);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(20, 20, 20, 20);
    page->setSpacing(16);
    page->addWidget(header());
    page->addWidget(modeRow());

    presets_ = new RecordingPresetsView(
        presets, [this] { return panel_->currentPreset(); },
        [this](const RecordingPreset& preset) { panel_->applyPreset(preset); });
    presets_->setObjectName(QStringLiteral("recordingPresets"));
    page->addWidget(presets_);

    auto* main = new QHBoxLayout;
    main->setSpacing(18);
    auto* left = new QVBoxLayout;
    left->setSpacing(18);
    preview_ = new CapturePreviewView(*panel_);
    left->addWidget(preview_, 1);
    area_ = new CaptureAreaView(*panel_, startRow());
    left->addWidget(area_);
    main->addLayout(left, 1);

    auto* side = new SidePanel;
    side->setObjectName(QStringLiteral("sidePanel"));
    // The scroll bar of a tall tab gets a gutter of its own beside the content.
    side->setFixedWidth(275 + side->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    auto* sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(1, 8, 3, 8);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget;
    inner->setAutoFillBackground(false);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(15, 8, 15, 8);
    screenshotOptions_ = new ScreenshotOptionsPanel(*panel_);
    recordingSettings_ = new RecordingSettingsPanel(*panel_);
    innerLayout->addWidget(screenshotOptions_);
    innerLayout->addWidget(recordingSettings_);
    innerLayout->addStretch();
    scroll->setWidget(inner);
    // The scroll area paints its content by default; the panel's rounded ground shows through.
    inner->setAutoFillBackground(false);
    sideLayout->addWidget(scroll);
    main->addWidget(side);
    page->addLayout(main, 1);
    page->addWidget(footer());

    for (auto signal : {&SessionState::busyChanged, &SessionState::recordingChanged, &SessionState::pausedChanged,
                        &SessionState::scrollCountChanged})
        connect(&session, signal, this, &CapturePanelView::refresh);
    connect(panel_, &CapturePanel::changed, this, &CapturePanelView::refresh);
    refresh();
}

QWidget* CapturePanelView::header()
{
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* title = new QLabel(QStringLiteral("Make your point."));
    QFont font = title->font();
    font.setPixelSize(28);
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    column->addWidget(SheetText::label(QStringLiteral("Screenshots and screen recordings. One app for your computer."),
                                       Style::title, true));
    return header;
}

QWidget* CapturePanelView::modeRow()
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    mode_ = new SegmentedPickerView(QStringLiteral("Capture type"));
    mode_->setObjectName(QStringLiteral("modePicker"));
    mode_->setMaximumWidth(360);
    mode_->addSegment(QStringLiteral("Screenshot"), QStringLiteral("screenshot"),
                      PaletteIcon::inked(QStringLiteral("camera")));
    mode_->addSegment(QStringLiteral("Recording"), QStringLiteral("video"),
                      PaletteIcon::inked(QStringLiteral("video")));
    connect(mode_, &SegmentedPickerView::picked, panel_, &CapturePanel::setMode);
    layout->addWidget(mode_, 1);
    layout->addStretch(1);
    stepGuide_ = new QPushButton(PaletteIcon::inked(QStringLiteral("list.number")), QStringLiteral("Step guide…"));
    stepGuide_->setObjectName(QStringLiteral("stepGuide"));
    EditorActionStyle::attach(stepGuide_, false);
    connect(stepGuide_, &QPushButton::clicked, this, &CapturePanelView::showGuideOptions);
    layout->addWidget(stepGuide_);
    return row;
}

QWidget* CapturePanelView::startRow()
{
    startRow_ = new QWidget;
    // The indicator stands above the button, in a place kept while it is hidden: beside it,
    // it would take the card's width, or push the button aside when work starts.
    auto* layout = new QVBoxLayout(startRow_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    progress_ = new QProgressBar;
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(40, 8);
    QSizePolicy keep = progress_->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    progress_->setSizePolicy(keep);
    layout->addWidget(progress_, 0, Qt::AlignHCenter);
    start_ = new QPushButton;
    start_->setObjectName(QStringLiteral("startCapture"));
    start_->setDefault(true);
    QFont font = start_->font();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    start_->setFont(font);
    start_->setStyleSheet(QStringLiteral("QPushButton { padding: 5px 16px; }"));
    start_->setMinimumHeight(34);
    // As wide as its wider title in either mode: switching modes leaves it where it was.
    int width = 0;
    for (const auto& [title, icon] : {std::pair{QStringLiteral("Capture screenshot"), QStringLiteral("camera")},
                                      std::pair{QStringLiteral("Start recording"), QStringLiteral("record.circle")}}) {
        start_->setText(title);
        start_->setIcon(PaletteIcon::inked(icon));
        width = std::max(width, start_->sizeHint().width());
    }
    start_->setMinimumWidth(width);
    connect(start_, &QPushButton::clicked, panel_, &CapturePanel::start);
    layout->addWidget(start_);
    return startRow_;
}

QWidget* CapturePanelView::footer()
{
    footer_ = new QStackedWidget;
    footer_->setObjectName(QStringLiteral("captureFooter"));
    footer_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    auto* scrolling = new QWidget;
    auto* scrollRow = new QHBoxLayout(scrolling);
    scrollRow->setContentsMargins(0, 0, 0, 0);
    scrollRow->addWidget(symbolLabel(QStringLiteral("arrow.down.to.line")));
    scrollLabel_ = new QLabel;
    scrollRow->addWidget(scrollLabel_);
    scrollRow->addStretch();
    addFrame_ = new QPushButton(QStringLiteral("Add scroll frame"));
    connect(addFrame_, &QPushButton::clicked, &panel_->session(), &SessionState::addScrollFrame);
    scrollRow->addWidget(addFrame_);
    finishScroll_ = new QPushButton(QStringLiteral("Finish screenshot"));
    finishScroll_->setDefault(true);
    connect(finishScroll_, &QPushButton::clicked, &panel_->session(), &SessionState::finishScrollingScreenshot);
    scrollRow->addWidget(finishScroll_);
    footer_->addWidget(scrolling);

    auto* recording = new QWidget;
    auto* recordRow = new QHBoxLayout(recording);
    recordRow->setContentsMargins(0, 0, 0, 0);
    recordRow->addWidget(symbolLabel(QStringLiteral("record.circle")));
    recordingLabel_ = new QLabel;
    recordingLabel_->setStyleSheet(QStringLiteral("color: #FF3B30;"));
    recordRow->addWidget(recordingLabel_);
    recordRow->addStretch();
    pause_ = new QPushButton;
    connect(pause_, &QPushButton::clicked, &panel_->session(), &SessionState::togglePause);
    recordRow->addWidget(pause_);
    auto* stop = new QPushButton(QStringLiteral("Stop recording"));
    stop->setStyleSheet(QStringLiteral("QPushButton { background: #FF3B30; color: white; border-radius: 5px; "
                                       "padding: 4px 12px; }"));
    connect(stop, &QPushButton::clicked, &panel_->session(), &SessionState::stopRecording);
    recordRow->addWidget(stop);
    footer_->addWidget(recording);

    auto* idle = new QWidget;
    auto* idleRow = new QHBoxLayout(idle);
    idleRow->setContentsMargins(0, 0, 0, 0);
    idleRow->addWidget(symbolLabel(QStringLiteral("lock")));
    auto* privacy = SheetText::label(QStringLiteral("Private by default. Saved on your computer."), Style::caption, true);
    privacy->setObjectName(QStringLiteral("privacyNote"));
    privacy->setWordWrap(false);
    idleRow->addWidget(privacy);
    idleRow->addStretch();
    footer_->addWidget(idle);
    return footer_;
}

void CapturePanelView::showGuideOptions()
{
    if (!guidePopup_) {
        guidePopup_ = new QFrame(this, Qt::Popup);
        guidePopup_->setObjectName(QStringLiteral("guideOptions"));
        guidePopup_->setFrameShape(QFrame::StyledPanel);
        guidePopup_->setFixedWidth(340);
        auto* column = new QVBoxLayout(guidePopup_);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(16);
        column->addWidget(SheetText::label(QStringLiteral("Record a step guide"), Style::headline, false));
        column->addWidget(
            SheetText::label(QStringLiteral("Capture clicks, edit instructions, export a guide."), Style::body, false));
        guideIntelligence_ = new QCheckBox(QStringLiteral("Draft instructions with Local AI"));
        connect(guideIntelligence_, &QCheckBox::toggled, panel_, &CapturePanel::setGuideIntelligence);
        column->addWidget(guideIntelligence_);
        auto* start = new QPushButton(QStringLiteral("Start step guide"));
        EditorActionStyle::attach(start, true);
        connect(start, &QPushButton::clicked, this, [this] {
            guidePopup_->hide();
            panel_->session().startStepGuideRecording(false);
        });
        column->addWidget(start, 0, Qt::AlignLeft);
    }
    const std::optional<QString> note = intelligenceNote_ ? intelligenceNote_() : std::nullopt;
    {
        const QSignalBlocker block(guideIntelligence_);
        guideIntelligence_->setChecked(panel_->guideIntelligence());
    }
    guideIntelligence_->setEnabled(!note);
    guideIntelligence_->setToolTip(note.value_or(QStringLiteral("Review every draft before sharing.")));
    guidePopup_->adjustSize();
    guidePopup_->move(
        stepGuide_->mapToGlobal(QPoint(stepGuide_->width() - guidePopup_->width(), stepGuide_->height() + 4)));
    guidePopup_->show();
}

void CapturePanelView::refresh()
{
    const SessionState& model = panel_->session();
    const bool screenshot = panel_->mode() == QLatin1String("screenshot");
    const bool video = panel_->mode() == QLatin1String("video");
    mode_->setValue(panel_->mode());
    stepGuide_->setEnabled(!model.busy() && !model.recording() && model.scrollCount() <= 0);
    presets_->setVisible(video);
    presets_->setEnabled(!model.busy() && !model.recording());
    screenshotOptions_->setVisible(screenshot);
    recordingSettings_->setVisible(!screenshot);

    const bool running = model.recording() || model.scrollCount() > 0;
    startRow_->setVisible(!running);
    progress_->setVisible(model.busy());
    start_->setEnabled(!model.busy());
    start_->setText(screenshot ? QStringLiteral("Capture screenshot") : QStringLiteral("Start recording"));
    start_->setIcon(PaletteIcon::inked(screenshot ? QStringLiteral("camera") : QStringLiteral("record.circle")));

    if (model.scrollCount() >= 1) {
        scrollLabel_->setText(QString::number(model.scrollCount()) + QStringLiteral(" frames stitched"));
        addFrame_->setEnabled(!model.busy());
        finishScroll_->setEnabled(!model.busy());
        footer_->setCurrentIndex(0);
    } else if (model.recording()) {
        recordingLabel_->setText(model.paused() ? QStringLiteral("Recording paused")
                                                : QStringLiteral("Recording in progress"));
        pause_->setText(model.paused() ? QStringLiteral("Resume") : QStringLiteral("Pause"));
        footer_->setCurrentIndex(1);
    } else {
        footer_->setCurrentIndex(2);
    }
}

void CapturePanelView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        panel_->shown();
}

void CapturePanelView::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous())
        panel_->hidden();
    QWidget::hideEvent(event);
}

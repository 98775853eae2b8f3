#include "video-editor/canvas_layout_view.h"

#include "model/capture_format.h"
#include "video-editor/camera_layout_grid_view.h"
#include "video-editor/framing_controls_view.h"
#include "video-editor/layout_marker_menu.h"
#include "video-editor/video_editor_state.h"
#include "widgets/editor_action_style.h"
#include "widgets/secondary_text.h"
#include "widgets/segmented_picker_view.h"
#include "widgets/sheet_text.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// The palette's link colour where it reads on the window, else one mixed toward the text
// colour (a dark scheme often keeps the light scheme's dark blue).
QColor readableLink(const QPalette& palette)
{
    const QColor window = palette.color(QPalette::Window);
    QColor link = palette.color(QPalette::Link);
    const QColor text = palette.color(QPalette::WindowText);
    for (double share = 0.25; SecondaryText::contrast(link, window) < 4.5 && share <= 1; share += 0.25) {
        const QColor base = palette.color(QPalette::Link);
        link = QColor::fromRgbF(base.redF() + (text.redF() - base.redF()) * share,
                                base.greenF() + (text.greenF() - base.greenF()) * share,
                                base.blueF() + (text.blueF() - base.blueF()) * share);
    }
    return link;
}

} // namespace

CanvasLayoutView::CanvasLayoutView(VideoEditorState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("canvasTools"));
    // The inspector's page gives the padding.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    tabs_ = new SegmentedPickerView(QStringLiteral("Canvas tools"), this);
    tabs_->setObjectName(QStringLiteral("canvasTab"));
    tabs_->addSegment(QStringLiteral("Canvas"), QStringLiteral("canvas"));
    tabs_->addSegment(QStringLiteral("Screen"), QStringLiteral("screen"));
    if (state_.hasCamera())
        tabs_->addSegment(QStringLiteral("Camera"), QStringLiteral("camera"));
    connect(tabs_, &SegmentedPickerView::picked, &state_, &VideoEditorState::setCanvasTab);
    column->addWidget(tabs_);

    canvasPage_ = new QWidget(this);
    canvasPage_->setObjectName(QStringLiteral("canvasPage"));
    auto* page = new QVBoxLayout(canvasPage_);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(12);

    auto* formatRow = new QHBoxLayout;
    auto* formatName = SheetText::label(QStringLiteral("Format"), SheetText::Style::body, false, canvasPage_);
    formatRow->addWidget(formatName);
    format_ = new QComboBox(canvasPage_);
    format_->setObjectName(QStringLiteral("canvasFormat"));
    format_->setAccessibleName(QStringLiteral("Format"));
    for (CaptureFormat format : CaptureFormat::allCases())
        format_->addItem(format.title(), format.rawValue());
    connect(format_, &QComboBox::activated, this, [this](int index) {
        if (const std::optional<CaptureFormat> format = CaptureFormat::fromRawValue(format_->itemData(index).toString()))
            state_.setCanvasFormat(*format);
    });
    formatRow->addWidget(format_, 1);
    page->addLayout(formatRow);

    cameraTools_ = new QWidget(canvasPage_);
    cameraTools_->setObjectName(QStringLiteral("cameraLayoutTools"));
    auto* tools = new QVBoxLayout(cameraTools_);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(12);
    tools->addWidget(divider(cameraTools_));
    auto* title = SheetText::label(QStringLiteral("Layout from playhead"), SheetText::Style::headline, false, cameraTools_);
    tools->addWidget(title);
    grid_ = new CameraLayoutGridView(cameraTools_);
    connect(grid_, &CameraLayoutGridView::picked, &state_, &VideoEditorState::setLayoutAtPlayhead);
    tools->addWidget(grid_);
    markers_ = new QToolButton(cameraTools_);
    markers_->setObjectName(QStringLiteral("layoutMarkers"));
    markers_->setPopupMode(QToolButton::InstantPopup);
    markerMenu_ = new QMenu(markers_);
    markerMenu_->setObjectName(QStringLiteral("layoutMarkerMenu"));
    markers_->setMenu(markerMenu_);
    // Filled as it opens, so the playhead's ticks never rebuild it.
    connect(markerMenu_, &QMenu::aboutToShow, this, [this] { LayoutMarkerMenu::fill(*markerMenu_, state_); });
    EditorActionStyle::attach(markers_, false);
    tools->addWidget(markers_, 0, Qt::AlignLeft);
    page->addWidget(cameraTools_);
    cameraTools_->setVisible(state_.hasCamera());

    reveal_ = new QPushButton(QStringLiteral("Show original in File Manager"), canvasPage_);
    reveal_->setObjectName(QStringLiteral("showOriginal"));
    reveal_->setFlat(true);
    reveal_->setCursor(Qt::PointingHandCursor);
    SheetText::setStyle(reveal_, SheetText::Style::caption);
    showLinkColor();
    connect(reveal_, &QPushButton::clicked, &state_, &VideoEditorState::revealProjectFolder);
    page->addWidget(reveal_, 0, Qt::AlignLeft);
    column->addWidget(canvasPage_);

    framing_ = new FramingControlsView(state_, this);
    column->addWidget(framing_);
    column->addStretch(1);

    connect(&state_, &VideoEditorState::changed, this, &CanvasLayoutView::refresh);
    connect(&state_, &VideoEditorState::timeChanged, this, &CanvasLayoutView::refresh);
    connect(&state_, &VideoEditorState::projectReplaced, this, &CanvasLayoutView::refresh);
    refresh();
}

void CanvasLayoutView::showLinkColor()
{
    reveal_->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0; text-align: left; }")
                               .arg(readableLink(palette()).name()));
}

void CanvasLayoutView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && reveal_)
        showLinkColor();
}

void CanvasLayoutView::refresh()
{
    const VideoEdits& edits = state_.project().edits;
    const QString tab = state_.canvasTab();
    tabs_->setValue(tab);
    const bool canvas = tab == u"canvas";
    canvasPage_->setVisible(canvas);
    framing_->setVisible(!canvas);

    const int format = format_->findData(edits.format.rawValue());
    if (format_->currentIndex() != format) {
        const QSignalBlocker quiet(format_);
        format_->setCurrentIndex(format);
    }
    grid_->setCurrent(edits.layout(state_.time()));
    markers_->setText(LayoutMarkerMenu::title(state_));
    if (!canvas)
        framing_->refresh(tab == u"camera");
}

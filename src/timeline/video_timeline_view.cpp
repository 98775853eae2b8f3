#include "timeline/video_timeline_view.h"

#include "model/timeline.h"
#include "timeline/timeline_content_view.h"
#include "timeline/timeline_geometry.h"
#include "timeline/trim_handle_view.h"
#include "widgets/editor_action_style.h"
#include "widgets/palette_icon.h"
#include "widgets/scaled_slider_view.h"
#include "widgets/slider_value.h"

#include <QAction>
#include <QEvent>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace G = TimelineGeometry;

namespace {

// The zoom slider moves in hundredths; the playhead slider in milliseconds.
constexpr int zoomScale = 100;
constexpr int playheadScale = 1000;
constexpr int margin = 16;

const QString splitHelp = QStringLiteral("Split at the playhead. Move to another point to make another split.");

QFont captionFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QFont monospacedCaption(const QFont& base)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(base.pointSizeF() * 0.85);
    return font;
}

QToolButton* symbolButton(const QString& text, const QString& symbol, const QString& objectName)
{
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(text);
    if (!symbol.isEmpty()) {
        button->setIcon(PaletteIcon::icon(symbol));
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return button;
}

// A symbol in the colour of the text beside it, so it shows on light and dark palettes.
QPixmap tintedSymbol(const QString& symbol, int size, const QColor& color, qreal ratio)
{
    QPixmap pixmap = PaletteIcon::icon(symbol).pixmap(QSize(size, size), ratio);
    QPainter tint(&pixmap);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    tint.fillRect(QRectF(QPointF(), pixmap.deviceIndependentSize()), color);
    return pixmap;
}

} // namespace

VideoTimeline::VideoTimeline(ValueBinding<CaptureProject> project, double time, QString folder,
                             ValueBinding<Selection> selection, std::function<void(double)> seek,
                             std::function<void()> commit, std::function<void(const QString&)> selectInspector,
                             QWidget* parent)
    : QWidget(parent), project_(std::move(project)), time_(time), folder_(std::move(folder)),
      selection_(std::move(selection)), seek_(std::move(seek)), commit_(std::move(commit)),
      selectInspector_(std::move(selectInspector))
{
    setObjectName(QStringLiteral("videoTimeline"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(margin, margin, margin, margin);
    column->setSpacing(8);
    buildHeader();
    buildZoomRow();
    buildArea();
    buildPlayheadRow();
    buildRemovedRow();
    paintSymbol();
    refresh();
}

void VideoTimeline::buildHeader()
{
    auto* row = new QHBoxLayout;
    symbol_ = new QLabel;
    symbol_->setObjectName(QStringLiteral("timelineSymbol"));
    row->addWidget(symbol_);
    auto* title = new QLabel(QStringLiteral("Timeline"));
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    row->addWidget(title);
    row->addStretch();

    split_ = new QAction(PaletteIcon::icon(QStringLiteral("scissors")), QStringLiteral("Split"), this);
    split_->setObjectName(QStringLiteral("splitAction"));
    split_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    split_->setShortcutContext(Qt::WindowShortcut);
    addAction(split_);
    connect(split_, &QAction::triggered, this, &VideoTimeline::splitAtPlayhead);
    auto* split = symbolButton(QString(), QString(), QStringLiteral("split"));
    split->setDefaultAction(split_);
    split->setIconSize(QSize(16, 16));
    split->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    row->addWidget(split);

    delete_ = symbolButton(QStringLiteral("Delete section"), QStringLiteral("trash"), QStringLiteral("deleteSection"));
    connect(delete_, &QToolButton::clicked, this, &VideoTimeline::deleteSelection);
    row->addWidget(delete_);
    EditorActionStyle::attach(split, false);
    EditorActionStyle::attach(delete_, false);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void VideoTimeline::buildZoomRow()
{
    auto* row = new QHBoxLayout;
    timeLabel_ = new QLabel;
    timeLabel_->setObjectName(QStringLiteral("playheadTime"));
    timeLabel_->setFont(monospacedCaption(font()));
    row->addWidget(timeLabel_);
    auto* zoomTitle = new QLabel(QStringLiteral("Zoom"));
    zoomTitle->setFont(captionFont(font()));
    row->addWidget(zoomTitle);
    zoomSlider_ = scaledSlider(QStringLiteral("zoom"), QStringLiteral("Timeline zoom"), 1, 6, zoomScale, this);
    zoomSlider_->setFixedWidth(100);
    zoomSlider_->setValue(SliderValue::position(zoom_, zoomScale));
    connect(zoomSlider_, &QSlider::valueChanged, this, [this](int position) {
        zoom_ = SliderValue::value(position, zoomScale);
        refresh();
    });
    row->addWidget(zoomSlider_);
    resetTrim_ = symbolButton(QStringLiteral("Reset trim"), QString(), QStringLiteral("resetTrim"));
    EditorActionStyle::attach(resetTrim_, false);
    connect(resetTrim_, &QToolButton::clicked, this, &VideoTimeline::resetTrim);
    row->addWidget(resetTrim_);
    row->addStretch();
    trimLabel_ = new QLabel;
    trimLabel_->setObjectName(QStringLiteral("trimTimes"));
    trimLabel_->setFont(monospacedCaption(font()));
    row->addWidget(trimLabel_);
    static_cast<QVBoxLayout*>(layout())->addLayout(row);
}

void VideoTimeline::buildArea()
{
    area_ = new QScrollArea;
    area_->setObjectName(QStringLiteral("timelineArea"));
    area_->setFrameShape(QFrame::NoFrame);
    area_->setWidgetResizable(false);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->viewport()->setAutoFillBackground(false);
    area_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Narrow panes still draw the narrowest timeline and scroll it.
    area_->setMinimumWidth(0);
    content_ = new TimelineContentView;
    content_->rulerDragged = [this](double x) { selectSectionAtX(x, content_->scene().width); };
    content_->laneClicked = [this](const LaneAction& action) {
        if (action.kind == LaneAction::Kind::selectAtX)
            selectSectionAtX(action.value, content_->scene().width);
        else if (action.kind == LaneAction::Kind::seek)
            jump(action.value, action.inspector);
        else if (!action.inspector.isEmpty() && selectInspector_)
            selectInspector_(action.inspector);
    };
    for (const bool isStart : {true, false}) {
        TrimHandleView* handle = content_->handle(isStart);
        connect(handle, &TrimHandleView::dragged, this, [this, isStart](QPoint global) {
            dragTrimHandle(content_->contentX(global), isStart, content_->scene().width);
        });
        connect(handle, &TrimHandleView::released, this, [this, isStart] { finishTrimDrag(isStart); });
        connect(handle, &TrimHandleView::stepped, this,
                [this, isStart](bool increment) { adjustTrim(increment, isStart); });
    }
    area_->setWidget(content_);
    // The scroll area paints its content's ground; the pane's own shows through instead.
    content_->setAutoFillBackground(false);
    static_cast<QVBoxLayout*>(layout())->addWidget(area_);
}

void VideoTimeline::buildPlayheadRow()
{
    playhead_ = scaledSlider(QStringLiteral("playhead"), QStringLiteral("Playhead"), 0, 0, playheadScale, this);
    playhead_->setToolTip(QStringLiteral("Scrub the recording"));
    connect(playhead_, &QSlider::valueChanged, this,
            [this](int position) { selectSection(SliderValue::value(position, playheadScale)); });
    static_cast<QVBoxLayout*>(layout())->addWidget(playhead_);
}

void VideoTimeline::buildRemovedRow()
{
    removedRow_ = new QWidget;
    removedRow_->setObjectName(QStringLiteral("removedSections"));
    auto* row = new QHBoxLayout(removedRow_);
    row->setContentsMargins(0, 0, 0, 0);
    auto* note = new QLabel(QStringLiteral("Red sections are skipped in playback and export."));
    note->setFont(captionFont(font()));
    note->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(note);
    row->addStretch();
    auto* restore = symbolButton(QStringLiteral("Restore deleted sections"), QString(), QStringLiteral("restore"));
    restore->setFont(captionFont(font()));
    EditorActionStyle::attach(restore, false);
    connect(restore, &QToolButton::clicked, this, &VideoTimeline::restoreDeletedSections);
    row->addWidget(restore);
    static_cast<QVBoxLayout*>(layout())->addWidget(removedRow_);
}

void VideoTimeline::setTime(double time)
{
    time_ = time;
    refresh();
}

double VideoTimeline::duration() const
{
    return TimelineEdits::effectiveDuration(project_.get().duration);
}

double VideoTimeline::contentWidth() const
{
    return G::contentWidth(area_->width(), zoom_);
}

void VideoTimeline::setMediaLoad(std::function<void()> load)
{
    mediaLoad_ = std::move(load);
    loadedId_.reset();
    refresh();
}

void VideoTimeline::setScreenFrames(QList<QImage> frames)
{
    screenFrames_ = std::move(frames);
    showMedia();
}

void VideoTimeline::setCameraFrames(QList<QImage> frames)
{
    cameraFrames_ = std::move(frames);
    showMedia();
}

void VideoTimeline::setMicrophoneWave(AudioWaveformData wave)
{
    microphoneWave_ = std::move(wave);
    showMedia();
}

void VideoTimeline::setSystemWave(AudioWaveformData wave)
{
    systemWave_ = std::move(wave);
    showMedia();
}

void VideoTimeline::showMedia()
{
    content_->setMedia({screenFrames_, cameraFrames_, microphoneWave_, systemWave_});
}

void VideoTimeline::refresh()
{
    const CaptureProject project = project_.get();
    const Selection selection = selection_.get();
    const TimelineEditState current{project.edits, project.duration, time_, selection};
    const double d = TimelineEdits::effectiveDuration(project.duration);

    const std::optional<QString> problem = project.edits.splitProblem(time_);
    split_->setEnabled(!problem);
    split_->setToolTip(problem.value_or(splitHelp));
    delete_->setEnabled(selection && TimelineEdits::canDeleteSelection(current));
    timeLabel_->setText(Timeline::label(time_));
    resetTrim_->setEnabled(TimelineEdits::canResetTrim(current));
    trimLabel_->setText(QStringLiteral("Start ") + Timeline::preciseLabel(project.edits.start) + QStringLiteral("   End ") +
                        Timeline::preciseLabel(project.edits.end));

    const int scrollBar = area_->horizontalScrollBar()->sizeHint().height();
    area_->setFixedHeight(static_cast<int>(G::areaHeight(project)) + scrollBar);
    content_->setScene({project, time_, selection, contentWidth()});

    {
        const QSignalBlocker quiet(playhead_);
        playhead_->setRange(0, SliderValue::position(d, playheadScale));
        playhead_->setSingleStep(std::max(1, playhead_->maximum() / 200));
        playhead_->setPageStep(std::max(1, playhead_->maximum() / 20));
        playhead_->setValue(SliderValue::position(time_, playheadScale));
    }
    removedRow_->setVisible(project.edits.removedRanges && !project.edits.removedRanges->isEmpty());

    if (loadedId_ != project.id) {
        loadedId_ = project.id;
        if (mediaLoad_)
            mediaLoad_();
    }
}

void VideoTimeline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pane;
    pane.addRoundedRect(QRectF(rect()), 12, 12);
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.18f * 0.3f);
    painter.fillPath(pane, fill);
}

void VideoTimeline::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        paintSymbol();
}

void VideoTimeline::paintSymbol()
{
    symbol_->setPixmap(
        tintedSymbol(QStringLiteral("film.stack"), 18, palette().color(QPalette::WindowText), devicePixelRatioF()));
}

void VideoTimeline::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refresh();
}

TimelineEditState VideoTimeline::state() const
{
    const CaptureProject project = project_.get();
    return {project.edits, project.duration, time_, selection_.get()};
}

void VideoTimeline::apply(const TimelineEditResult& result)
{
    if (result.seek && seek_)
        seek_(*result.seek);
    CaptureProject project = project_.get();
    if (!(project.edits == result.edits)) {
        project.edits = result.edits;
        project_.set(project);
    }
    if (selection_.get() != result.selection)
        selection_.set(result.selection);
    if (result.commit && commit_)
        commit_();
    refresh();
}

QList<TimelineSection> VideoTimeline::sections() const
{
    return TimelineEdits::sections(project_.get().edits);
}

bool VideoTimeline::canDeleteSelection() const
{
    return TimelineEdits::canDeleteSelection(state());
}

void VideoTimeline::selectSection(double t)
{
    apply(TimelineEdits::selectAt(state(), t));
}

void VideoTimeline::selectSectionAtX(double x, double width)
{
    selectSection(G::timeAt(x, duration(), width));
}

void VideoTimeline::splitAtPlayhead()
{
    apply(TimelineEdits::splitAtPlayhead(state()));
}

void VideoTimeline::deleteSelection()
{
    apply(TimelineEdits::deleteSelection(state()));
}

void VideoTimeline::restoreDeletedSections()
{
    apply(TimelineEdits::restoreDeletedSections(state()));
}

void VideoTimeline::resetTrim()
{
    apply(TimelineEdits::resetTrim(state()));
}

void VideoTimeline::dragTrimHandle(double x, bool isStart, double width)
{
    apply(TimelineEdits::dragTrimHandle(state(), x, width, isStart));
}

void VideoTimeline::finishTrimDrag(bool isStart)
{
    apply(TimelineEdits::finishTrimDrag(state(), isStart));
}

void VideoTimeline::adjustTrim(bool increment, bool isStart)
{
    apply(TimelineEdits::adjustTrim(state(), increment, isStart));
}

void VideoTimeline::jump(double time, const QString& inspector)
{
    if (seek_)
        seek_(time);
    if (!inspector.isEmpty() && selectInspector_)
        selectInspector_(inspector);
}

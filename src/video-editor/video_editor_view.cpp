#include "video-editor/video_editor_view.h"

#include "timeline/timeline_media_loader.h"
#include "timeline/video_timeline_view.h"
#include "video-editor/click_note_sheet.h"
#include "video-editor/preview_placement_overlay.h"
#include "video-editor/preview_area_view.h"
#include "video-editor/preview_player.h"
#include "video-editor/preview_size_handle_view.h"
#include "video-editor/video_editor_host.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_export_view.h"
#include "video-editor/video_inspector_view.h"
#include "widgets/editor_action_style.h"
#include "widgets/palette_icon.h"
#include "widgets/plain_tool_tip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* tabSelectedProperty = "inspectorTabSelected";

constexpr int previewPadding = 16;
constexpr int expandedPreviewPadding = 8;
constexpr int previewMinimumWidth = 380;
constexpr int inspectorMinimumWidth = 300;
constexpr int inspectorIdealWidth = 330;
constexpr int inspectorMaximumWidth = 380;

QToolButton* actionButton(const QString& objectName, const QString& text, const QString& symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    if (!symbol.isEmpty()) {
        button->setIcon(PaletteIcon::icon(symbol));
        button->setIconSize(QSize(16, 16));
    }
    button->setToolButtonStyle(text.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    return button;
}

// A tab of the inspector bar. Its own class, so that assistive tools get its own interface
// before the stock one of a tool button.
class InspectorTabButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
};

// A tab of the inspector bar reads as a page tab that is selected while its panel is chosen.
class TabAccessible : public QAccessibleWidget {
public:
    explicit TabAccessible(QToolButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<QToolButton*>(widget())->text();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = widget()->property(tabSelectedProperty).toBool();
        return s;
    }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            static_cast<QToolButton*>(widget())->click();
    }
};

QAccessibleInterface* tabAccessible(const QString&, QObject* object)
{
    if (auto* button = qobject_cast<InspectorTabButton*>(object))
        return new TabAccessible(button);
    return nullptr;
}

// The ground of the preview: a rounded frame its content is clipped to.
class PreviewFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ground = palette().color(QPalette::WindowText);
        ground.setAlphaF(0.08);
        p.fillPath(EditorActionStyle::chipPath(QRectF(rect()), 12), ground);
    }
    void resizeEvent(QResizeEvent*) override
    {
        QPainterPath clip = EditorActionStyle::chipPath(QRectF(rect()), 12);
        setMask(QRegion(clip.toFillPolygon().toPolygon()));
    }
};

// A row on a faint ground of the text colour (the tab bar).
class TintedRow : public QWidget {
public:
    TintedRow(double alpha, QWidget* parent) : QWidget(parent), alpha_(alpha) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QColor ground = palette().color(QPalette::WindowText);
        ground.setAlphaF(alpha_);
        p.fillRect(rect(), ground);
    }

private:
    double alpha_;
};

} // namespace

// The area under the header: the split view, and below it the handle and the timeline while
// the timeline is shown. The split view's height comes from the editor state.
class VideoEditorView::MainArea : public QWidget {
public:
    MainArea(VideoEditorView& view, QWidget* parent) : QWidget(parent), view_(view) {}

    void place()
    {
        const VideoEditorState& state = *view_.state_;
        const int w = width();
        const int h = height();
        const bool timeline = state.showTimeline() && !state.expandedPreview();
        const int previewHeight = timeline ? int(std::round(state.previewHeight(h))) : h;
        view_.split_->setGeometry(0, 0, w, previewHeight);
        if (!timeline)
            return;
        const int handle = int(VideoEditorState::handleHeight);
        view_.handle_->setGeometry(0, previewHeight, w, handle);
        view_.timelineArea_->setGeometry(0, previewHeight + handle, w, std::max(h - previewHeight - handle, 0));
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }

private:
    VideoEditorView& view_;
};

VideoEditorView::VideoEditorView(std::unique_ptr<VideoEditorHost> host, std::unique_ptr<PreviewPlayer> player,
                                 const CaptureProject& project, std::function<void(bool)> onPreviewExpanded,
                                 QWidget* parent)
    : QWidget(parent), host_(std::move(host)), player_(std::move(player)),
      state_(std::make_unique<VideoEditorState>(*host_, *player_, project, std::move(onPreviewExpanded)))
{
    static const bool installed = [] {
        QAccessible::installFactory(tabAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("videoEditor"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    column->addWidget(divider);
    tabBar_ = makeTabBar();
    column->addWidget(tabBar_);

    main_ = new MainArea(*this, this);
    main_->setObjectName(QStringLiteral("mainArea"));
    split_ = new QSplitter(Qt::Horizontal, main_);
    split_->setObjectName(QStringLiteral("previewSplit"));
    split_->setChildrenCollapsible(false);
    previewContainer_ = new QWidget(split_);
    previewContainer_->setObjectName(QStringLiteral("previewContainer"));
    previewContainer_->setMinimumWidth(previewMinimumWidth);
    previewContainer_->setMouseTracking(true);
    auto* previewLayout = new QVBoxLayout(previewContainer_);
    previewLayout->setSpacing(0);
    preview_ = new PreviewFrame(previewContainer_);
    preview_->setObjectName(QStringLiteral("preview"));
    preview_->setLayout(new QVBoxLayout);
    preview_->layout()->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(preview_);
    previewArea_ = new PreviewAreaView(*state_, *player_, *preview_, *this);
    new PreviewPlacementOverlay(*state_, preview_);
    inspector_ = new QWidget(split_);
    inspector_->setObjectName(QStringLiteral("inspectorColumn"));
    inspector_->setMinimumWidth(inspectorMinimumWidth);
    inspector_->setMaximumWidth(inspectorMaximumWidth);
    auto* inspectorLayout = new QVBoxLayout(inspector_);
    inspectorLayout->setContentsMargins(0, 0, 0, 0);
    inspectorLayout->setSpacing(0);
    inspectorLayout->addWidget(new VideoInspectorView(*state_, *host_, inspector_));
    split_->addWidget(previewContainer_);
    split_->addWidget(inspector_);
    split_->setStretchFactor(0, 1);
    split_->setStretchFactor(1, 0);
    split_->setSizes({10000, inspectorIdealWidth});

    handle_ = new PreviewSizeHandleView(*state_, [this] { return double(main_->height()); }, main_);
    timelineArea_ = static_cast<QScrollArea*>(makeTimelineArea());
    column->addWidget(main_, 1);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, state_.get(), &VideoEditorState::leaveExpandedPreview);

    connect(state_.get(), &VideoEditorState::changed, this, &VideoEditorView::refresh);
    VideoExportView::attach(*state_, host_->videoExports(), this);
    ClickNoteSheet::attach(*state_, this);
    connect(state_.get(), &VideoEditorState::projectReplaced, timeline_, &VideoTimeline::refresh);
    // The inspector's finished edits show in the lanes too.
    connect(state_.get(), &VideoEditorState::revisionChanged, timeline_, &VideoTimeline::refresh);
    connect(state_.get(), &VideoEditorState::timeChanged, this, [this] { timeline_->setTime(state_->time()); });
    refresh();
}

VideoEditorView::~VideoEditorView()
{
    // Gone while on screen (the window closed with it): what is unsaved is written first.
    if (state_->appeared())
        state_->disappear();
    // The panels read the state until they are gone.
    delete inspector_;
    // It hands the player's pictures on: it goes while the player is still there.
    delete previewArea_;
}

QWidget& VideoEditorView::timelineArea() const
{
    return *timelineArea_;
}

VideoSurface& VideoEditorView::videoSurface() const
{
    return previewArea_->surface();
}

PreviewControlsView& VideoEditorView::playbackControls() const
{
    return previewArea_->controls();
}

QAbstractButton* VideoEditorView::button(const QString& objectName) const
{
    return findChild<QAbstractButton*>(objectName);
}

int VideoEditorView::mainHeight() const
{
    return main_->height();
}

QWidget* VideoEditorView::makeHeader()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("editorHeader"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 20, 20, 20);

    auto* back = actionButton(QStringLiteral("back"), QString(), QStringLiteral("chevron.left"), bar);
    back->setToolTip(QStringLiteral("Back to captures"));
    back->setAccessibleName(QStringLiteral("Back"));
    connect(back, &QAbstractButton::clicked, state_.get(), &VideoEditorState::closeEditor);
    row->addWidget(back);

    name_ = new QLineEdit(bar);
    name_->setObjectName(QStringLiteral("name"));
    name_->setPlaceholderText(QStringLiteral("Name"));
    name_->setFrame(false);
    QFont headline = name_->font();
    headline.setBold(true);
    headline.setPointSizeF(headline.pointSizeF() * 1.15);
    name_->setFont(headline);
    QPalette plain = name_->palette();
    plain.setColor(QPalette::Base, Qt::transparent);
    name_->setPalette(plain);
    name_->setMinimumWidth(QFontMetrics(headline).horizontalAdvance(QStringLiteral("Recording 0000-00-00 at 00.00")));
    connect(name_, &QLineEdit::textEdited, state_.get(), &VideoEditorState::setName);
    connect(name_, &QLineEdit::returnPressed, state_.get(), &VideoEditorState::submitName);
    row->addWidget(name_, 1);
    row->addStretch(0);

    editGuide_ = actionButton(QStringLiteral("editStepGuide"), QStringLiteral("Edit step guide"), QString(), bar);
    editGuide_->setToolTip(QStringLiteral("Open the editable guide captured with this recording"));
    connect(editGuide_, &QAbstractButton::clicked, state_.get(), &VideoEditorState::editStepGuide);
    row->addWidget(editGuide_);

    expand_ = actionButton(QStringLiteral("expandPreview"), QString(), QString(), bar);
    expand_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    expand_->setIconSize(QSize(16, 16));
    expand_->setToolTip(QStringLiteral("Expand video inside this window"));
    connect(expand_, &QAbstractButton::clicked, state_.get(), &VideoEditorState::toggleExpandedPreview);
    row->addWidget(expand_);

    timelineToggle_ =
        actionButton(QStringLiteral("toggleTimeline"), QString(), QStringLiteral("rectangle.bottomthird.inset.filled"), bar);
    timelineToggle_->setToolTip(QStringLiteral("Show or hide timeline"));
    timelineToggle_->setAccessibleName(QStringLiteral("Show or hide timeline"));
    connect(timelineToggle_, &QAbstractButton::clicked, state_.get(), &VideoEditorState::toggleTimeline);
    row->addWidget(timelineToggle_);

    inspectorToggle_ = actionButton(QStringLiteral("toggleInspector"), QString(), QStringLiteral("sidebar.right"), bar);
    inspectorToggle_->setToolTip(QStringLiteral("Show or hide inspector"));
    inspectorToggle_->setAccessibleName(QStringLiteral("Show or hide inspector"));
    connect(inspectorToggle_, &QAbstractButton::clicked, state_.get(), &VideoEditorState::toggleInspector);
    row->addWidget(inspectorToggle_);

    // No system share service on the desktop: the exported file is shown where it lies.
    reveal_ = actionButton(QStringLiteral("showExport"), QStringLiteral("Show in File Manager"), QStringLiteral("folder"), bar);
    connect(reveal_, &QAbstractButton::clicked, state_.get(), &VideoEditorState::showExportInFileManager);
    row->addWidget(reveal_);

    progress_ = new QProgressBar(bar);
    progress_->setObjectName(QStringLiteral("exportProgress"));
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    progress_->setFixedWidth(90);
    row->addWidget(progress_);
    cancel_ = actionButton(QStringLiteral("cancelExport"), QStringLiteral("Cancel"), QString(), bar);
    connect(cancel_, &QAbstractButton::clicked, state_.get(), &VideoEditorState::cancelExport);
    row->addWidget(cancel_);
    export_ = actionButton(QStringLiteral("export"), QStringLiteral("Export…"), QString(), bar);
    connect(export_, &QAbstractButton::clicked, state_.get(), &VideoEditorState::showExportSheet);
    row->addWidget(export_);

    EditorActionStyle::attach(export_, true);
    EditorActionStyle::attachToRow(bar);
    return bar;
}

QWidget* VideoEditorView::makeTabBar()
{
    auto* bar = new TintedRow(0.04, this);
    bar->setObjectName(QStringLiteral("inspectorTabs"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(6);
    for (const VideoEditorState::Tab& tab : VideoEditorState::tabs()) {
        auto* button = new InspectorTabButton(bar);
        button->setObjectName(QStringLiteral("tab-") + tab.key);
        button->setText(tab.title);
        button->setIcon(PaletteIcon::icon(tab.symbol));
        button->setIconSize(QSize(16, 16));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Both looks belong to the button; selecting swaps them.
        auto* selected = new EditorActionStyle(true);
        selected->setParent(button);
        selected->setObjectName(QStringLiteral("selected"));
        auto* idle = new EditorActionStyle(false);
        idle->setParent(button);
        idle->setObjectName(QStringLiteral("idle"));
        button->setStyle(idle);
        const QString key = tab.key;
        connect(button, &QAbstractButton::clicked, state_.get(), [this, key] { state_->selectTab(key); });
        tabs_.insert(key, button);
        row->addWidget(button);
    }
    row->addStretch(1);
    return bar;
}

QWidget* VideoEditorView::makeTimelineArea()
{
    auto* area = new QScrollArea(main_);
    area->setObjectName(QStringLiteral("timelineArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("timelineColumn"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* row = new QHBoxLayout;
    undo_ = actionButton(QStringLiteral("undo"), QStringLiteral("Undo"), QStringLiteral("arrow.uturn.backward"), content);
    connect(undo_, &QAbstractButton::clicked, state_.get(), &VideoEditorState::undo);
    row->addWidget(undo_);
    redo_ = actionButton(QStringLiteral("redo"), QStringLiteral("Redo"), QStringLiteral("arrow.uturn.forward"), content);
    connect(redo_, &QAbstractButton::clicked, state_.get(), &VideoEditorState::redo);
    row->addWidget(redo_);
    EditorActionStyle::attach(undo_, false);
    EditorActionStyle::attach(redo_, false);
    row->addStretch(1);
    kept_ = new QLabel(content);
    kept_->setObjectName(QStringLiteral("keptDuration"));
    QFont caption = kept_->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    kept_->setFont(caption);
    kept_->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(kept_);
    column->addLayout(row);

    // The pane shows each value it wrote once the editor holds it.
    VideoEditorState* state = state_.get();
    timeline_ = new VideoTimeline(
        ValueBinding<CaptureProject>{[state] { return state->project(); },
                                     [this, state](const CaptureProject& p) {
                                         state->setProject(p);
                                         timeline_->refresh();
                                     }},
        state->time(), host_->projectFolder(state->project()),
        ValueBinding<VideoTimeline::Selection>{[state] { return state->selectedSection(); },
                                               [this, state](const VideoTimeline::Selection& s) {
                                                   state->setSelectedSection(s);
                                                   timeline_->refresh();
                                               }},
        [state](double t) { state->pauseAndSeek(t); }, [state] { state->commitAndRebuild(); },
        [state](const QString& key) { state->selectInspector(key); }, content);
    if (VideoFrames* frames = host_->videoFrames(); frames && host_->mediaReaders())
        TimelineMediaLoader::attach(*timeline_, *frames, *host_->mediaReaders());
    column->addWidget(timeline_);
    column->addStretch(1);
    area->setWidget(content);
    return area;
}

void VideoEditorView::refresh()
{
    const VideoEditorState& s = *state_;
    const CaptureProject& project = s.project();
    if (name_->text() != project.name)
        name_->setText(project.name);

    editGuide_->setVisible(s.hasLinkedGuide());
    editGuide_->setEnabled(!s.exporting());

    const bool expanded = s.expandedPreview();
    expand_->setText(expanded ? QStringLiteral("Back to editor") : QStringLiteral("Expand preview"));
    expand_->setIcon(PaletteIcon::icon(expanded ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                                                : QStringLiteral("arrow.up.left.and.arrow.down.right")));
    expand_->setAccessibleName(expanded ? QStringLiteral("Restore editor panels")
                                        : QStringLiteral("Expand video preview"));
    timelineToggle_->setEnabled(!expanded);
    inspectorToggle_->setEnabled(!expanded);

    reveal_->setVisible(s.exportURL().has_value());
    reveal_->setToolTip(plainToolTip(s.exportURL().value_or(QString())));
    progress_->setVisible(s.exporting());
    progress_->setValue(int(s.exportProgress() * 1000));
    cancel_->setVisible(s.exporting());
    export_->setVisible(!s.exporting());
    export_->setEnabled(!s.loading());

    tabBar_->setVisible(!expanded);
    for (auto it = tabs_.cbegin(); it != tabs_.cend(); ++it) {
        QToolButton* button = it.value();
        const bool current = s.inspector() == it.key();
        const bool drawnSelected = current && s.showInspector();
        auto* look = button->findChild<QStyle*>(drawnSelected ? QStringLiteral("selected") : QStringLiteral("idle"),
                                                Qt::FindDirectChildrenOnly);
        if (look && button->style() != look)
            button->setStyle(look);
        if (button->property(tabSelectedProperty).toBool() != current) {
            button->setProperty(tabSelectedProperty, current);
            if (QAccessible::isActive()) {
                QAccessible::State changed;
                changed.selected = true;
                QAccessibleStateChangeEvent event(button, changed);
                QAccessible::updateAccessibility(&event);
            }
        }
    }

    const int padding = expanded ? expandedPreviewPadding : previewPadding;
    previewContainer_->layout()->setContentsMargins(padding, padding, padding, padding);
    inspector_->setVisible(s.showInspector() && !expanded);
    const bool timeline = s.showTimeline() && !expanded;
    handle_->setVisible(timeline);
    timelineArea_->setVisible(timeline);
    handle_->update();

    undo_->setEnabled(s.canUndo());
    redo_->setEnabled(s.canRedo());
    kept_->setText(s.keptDurationText());
    main_->place();
}

void VideoEditorView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && !state_->appeared())
        state_->appear();
}

void VideoEditorView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous() && state_->appeared())
        state_->disappear();
}

#include "video_editor_view.moc"

#include "video-editor/preview_area_view.h"

#include "video-editor/preview_controls_view.h"
#include "video-editor/preview_player.h"
#include "video-editor/video_editor_state.h"
#include "video-editor/video_surface.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QShortcut>
#include <QStackedLayout>
#include <QTextEdit>
#include <QTimer>

namespace {

// "Preparing preview…" on a rounded ground of the window colour.
class LoadingBadge : public QWidget {
public:
    explicit LoadingBadge(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("preparingPreview"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(10);
        auto* busy = new QProgressBar(this);
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(60, 6);
        row->addWidget(busy);
        auto* label = new QLabel(QStringLiteral("Preparing preview…"), this);
        label->setObjectName(QStringLiteral("preparingPreviewLabel"));
        row->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ground = palette().color(QPalette::Window);
        ground.setAlphaF(0.92);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 12, 12);
        p.fillPath(shape, ground);
    }
};

bool typingInto(const QWidget* focus)
{
    return qobject_cast<const QLineEdit*>(focus) || qobject_cast<const QTextEdit*>(focus) ||
           qobject_cast<const QPlainTextEdit*>(focus) || qobject_cast<const QAbstractSpinBox*>(focus);
}

} // namespace

PreviewAreaView::PreviewAreaView(VideoEditorState& state, PreviewPlayer& player, QWidget& frame, QWidget& editor)
    : QObject(&frame), state_(state), player_(player), frame_(frame)
{
    delete frame_.layout();
    auto* stack = new QStackedLayout(&frame_);
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->setContentsMargins(0, 0, 0, 0);
    surface_ = new VideoSurface(&frame_);
    surface_->setObjectName(QStringLiteral("videoSurface"));
    stack->addWidget(surface_);

    loading_ = new LoadingBadge(&frame_);
    controls_ = new PreviewControlsView(state_, &frame_);
    // The controls stay usable while a click in the picture places something.
    controls_->setProperty("abovePlacement", true);
    frame_.installEventFilter(this);
    surface_->installEventFilter(this);

    QPointer<VideoSurface> surface(surface_);
    player_.setPictureObserver([surface](const QImage& picture) {
        if (surface)
            surface->setPicture(picture);
    });

    auto* space = new QShortcut(QKeySequence(Qt::Key_Space), &editor);
    space->setContext(Qt::WidgetWithChildrenShortcut);
    connect(space, &QShortcut::activated, this, [this] {
        if (!typingInto(QApplication::focusWidget()))
            state_.togglePlayback();
    });

    connect(&state_, &VideoEditorState::changed, this, &PreviewAreaView::refresh);
    connect(&state_, &VideoEditorState::timeChanged, this, &PreviewAreaView::refresh);
    refresh();
}

PreviewAreaView::~PreviewAreaView()
{
    player_.setPictureObserver({});
}

void PreviewAreaView::refresh()
{
    const CaptureProject& project = state_.project();
    surface_->setCanvasSize(project.edits.format.canvasSize(project.size()));
    loading_->setVisible(state_.loading());
    controls_->refresh();
    place();
}

void PreviewAreaView::place()
{
    const QRect area = frame_.rect();
    const QSize badge = loading_->sizeHint();
    loading_->setGeometry(QRect(area.center() - QPoint(badge.width() / 2, badge.height() / 2), badge));
    const int height = controls_->sizeHint().height();
    controls_->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
    // Layers added over the picture later still stay under these two.
    loading_->raise();
    controls_->raise();
}

bool PreviewAreaView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == &frame_)
            place();
        break;
    case QEvent::ChildAdded:
        if (watched == &frame_)
            QTimer::singleShot(0, this, &PreviewAreaView::place);
        break;
    case QEvent::MouseMove:
        state_.previewHoverChanged();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

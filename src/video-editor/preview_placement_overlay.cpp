#include "video-editor/preview_placement_overlay.h"

#include "model/capture_geometry.h"
#include "video-editor/video_editor_state.h"
#include "widgets/editor_action_style.h"
#include "widgets/sheet_text.h"

#include <QChildEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int promptInset = 12;
constexpr qreal promptRadius = 8;

// The prompt's ground: the window colour, nearly opaque, so it reads over any picture.
class PromptPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor ground = palette().color(QPalette::Window);
        ground.setAlphaF(0.92);
        QColor edge = palette().color(QPalette::WindowText);
        edge.setAlphaF(0.12);
        const QPainterPath shape = EditorActionStyle::chipPath(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), promptRadius);
        p.fillPath(shape, ground);
        p.setPen(edge);
        p.drawPath(shape);
    }
};

} // namespace

PreviewPlacementOverlay::PreviewPlacementOverlay(VideoEditorState& state, QWidget* preview)
    : QWidget(preview), state_(state)
{
    setObjectName(QStringLiteral("placementLayer"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::CrossCursor);

    prompt_ = new PromptPanel(this);
    prompt_->setObjectName(QStringLiteral("placementPrompt"));
    prompt_->setCursor(Qt::ArrowCursor);
    auto* column = new QVBoxLayout(prompt_);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    text_ = SheetText::label(QString(), SheetText::Style::body, false, prompt_);
    text_->setObjectName(QStringLiteral("placementText"));
    text_->setWordWrap(false);
    row->addWidget(text_, 0, Qt::AlignVCenter);
    cancel_ = new QToolButton(prompt_);
    cancel_->setObjectName(QStringLiteral("cancelPlacement"));
    cancel_->setText(QStringLiteral("Cancel"));
    EditorActionStyle::attach(cancel_, false);
    connect(cancel_, &QToolButton::clicked, &state_, &VideoEditorState::cancelPlacement);
    row->addWidget(cancel_, 0, Qt::AlignVCenter);
    column->addLayout(row);
    problem_ = SheetText::label(QString(), SheetText::Style::caption, true, prompt_);
    problem_->setObjectName(QStringLiteral("placementProblem"));
    problem_->setWordWrap(false);
    column->addWidget(problem_);

    preview->installEventFilter(this);
    connect(&state_, &VideoEditorState::changed, this, &PreviewPlacementOverlay::refresh);
    setGeometry(preview->rect());
    hide();
    refresh();
}

QRectF PreviewPlacementOverlay::videoRect() const
{
    return CaptureGeometry::fittedRect(state_.canvasSize(), QRectF(rect()));
}

void PreviewPlacementOverlay::stackOnTop()
{
    raise();
    // What asks to stay above the placement (the playback controls) goes back on top.
    for (QObject* child : parentWidget()->children()) {
        auto* sibling = qobject_cast<QWidget*>(child);
        if (sibling && sibling != this && sibling->property("abovePlacement").toBool())
            sibling->raise();
    }
}

bool PreviewPlacementOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished) {
            // A surface added later (the player's picture) must not cover the layer.
            auto* child = static_cast<QChildEvent*>(event)->child();
            if (child != this && child->isWidgetType() && !isHidden())
                stackOnTop();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewPlacementOverlay::refresh()
{
    const bool placing = state_.placingZoom() || state_.placement().has_value();
    text_->setText(QStringLiteral("Click the preview to place ") +
                   (state_.placingZoom() ? QStringLiteral("zoom focus") : QStringLiteral("the overlay")));
    problem_->setText(state_.placementProblem());
    problem_->setVisible(!state_.placementProblem().isEmpty());
    prompt_->adjustSize();
    prompt_->move(promptInset, promptInset);
    if (placing && isHidden()) {
        setGeometry(parentWidget()->rect());
        show();
        stackOnTop();
    } else if (!placing && !isHidden()) {
        hide();
    }
    pressed_ = pressed_ && placing;
}

void PreviewPlacementOverlay::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void PreviewPlacementOverlay::mouseReleaseEvent(QMouseEvent* event)
{
    if (!std::exchange(pressed_, false) || event->button() != Qt::LeftButton)
        return;
    // A click ends where the button comes up; one dragged off the layer places nothing.
    if (!rect().contains(event->position().toPoint()))
        return;
    state_.placeAtTap(event->position(), videoRect());
}

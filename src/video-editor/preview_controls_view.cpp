#include "video-editor/preview_controls_view.h"

#include "model/timeline.h"
#include "video-editor/video_editor_state.h"
#include "widgets/palette_icon.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int panelMargin = 12; // the panel floats this far inside the preview
constexpr int panelPadding = 12;
constexpr int fadeMs = 200;

// A symbol in white for the dark panel, faint while the panel is disabled.
QIcon whiteIcon(const QString& symbol)
{
    QIcon white;
    for (const int side : {PaletteIcon::size, PaletteIcon::size * 2}) {
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
            QPixmap pixmap = PaletteIcon::icon(symbol).pixmap(side, side);
            QPainter p(&pixmap);
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(pixmap.rect(), mode == QIcon::Normal ? QColor(Qt::white) : QColor(255, 255, 255, 90));
            p.end();
            white.addPixmap(pixmap, mode);
        }
    }
    return white;
}

} // namespace

PreviewControlsView::PreviewControlsView(VideoEditorState& state, QWidget* parent) : QWidget(parent), state_(state)
{
    setObjectName(QStringLiteral("playbackControls"));
    setAttribute(Qt::WA_Hover);
    setContentsMargins(panelMargin, panelMargin, panelMargin, panelMargin);
    QPalette white = palette();
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        white.setColor(role, Qt::white);
    white.setColor(QPalette::Highlight, Qt::white);
    // A hovered or pressed button is drawn in the button colour (styles drop its alpha): a
    // grey a little lighter than the dark panel, so its white symbol stays visible.
    white.setColor(QPalette::Button, QColor(72, 72, 76));
    white.setColor(QPalette::Window, QColor(40, 40, 42));
    setPalette(white);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(panelPadding, panelPadding, panelPadding, panelPadding);
    column->setSpacing(8);

    scrubber_ = new QSlider(Qt::Horizontal, this);
    scrubber_->setObjectName(QStringLiteral("scrubber"));
    scrubber_->setAccessibleName(QStringLiteral("Video playback position"));
    scrubber_->setRange(0, scrubberSteps);
    scrubber_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(scrubber_);
    connect(scrubber_, &QSlider::sliderPressed, &state_, [this] { state_.scrubbingChanged(true); });
    connect(scrubber_, &QSlider::sliderReleased, &state_, [this] { state_.scrubbingChanged(false); });
    // Dragging, a click on the track and the keys all come here, and only they (refresh
    // sets the value with signals blocked).
    connect(scrubber_, &QSlider::valueChanged, &state_, [this](int value) {
        state_.scrub(double(value) / scrubberSteps * state_.scrubberEnd());
    });

    auto* row = new QHBoxLayout;
    row->setSpacing(18);
    back_ = makeButton(QStringLiteral("skipBackward"), QStringLiteral("gobackward.5"));
    back_->setToolTip(QStringLiteral("Back 5 seconds"));
    back_->setAccessibleName(QStringLiteral("Back 5 seconds"));
    connect(back_, &QAbstractButton::clicked, &state_, &VideoEditorState::skipBackward);
    row->addWidget(back_);
    play_ = makeButton(QStringLiteral("playPause"), QStringLiteral("play.fill"));
    play_->setFixedWidth(22);
    connect(play_, &QAbstractButton::clicked, &state_, &VideoEditorState::togglePlayback);
    row->addWidget(play_);
    forward_ = makeButton(QStringLiteral("skipForward"), QStringLiteral("goforward.5"));
    forward_->setToolTip(QStringLiteral("Forward 5 seconds"));
    forward_->setAccessibleName(QStringLiteral("Forward 5 seconds"));
    connect(forward_, &QAbstractButton::clicked, &state_, &VideoEditorState::skipForward);
    row->addWidget(forward_);
    time_ = new QLabel(this);
    time_->setObjectName(QStringLiteral("playbackTime"));
    QFont caption = time_->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    caption.setStyleHint(QFont::Monospace);
    time_->setFont(caption);
    row->addWidget(time_);
    row->addStretch(1);
    expand_ = makeButton(QStringLiteral("expandFromControls"), QString());
    connect(expand_, &QAbstractButton::clicked, &state_, &VideoEditorState::toggleExpandedPreview);
    row->addWidget(expand_);
    column->addLayout(row);

    opacity_ = new QGraphicsOpacityEffect(this);
    opacity_->setOpacity(1);
    setGraphicsEffect(opacity_);
    animation_ = new QPropertyAnimation(opacity_, "opacity", this);
    animation_->setDuration(fadeMs);
    animation_->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation_, &QPropertyAnimation::finished, this, [this] {
        // Faded out: no clicks, and gone from assistive tools.
        if (!shown_)
            hide();
    });
    refresh();
}

QToolButton* PreviewControlsView::makeButton(const QString& objectName, const QString& symbol)
{
    auto* button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(18, 18));
    button->setFocusPolicy(Qt::NoFocus);
    if (!symbol.isEmpty())
        button->setIcon(whiteIcon(symbol));
    return button;
}

QToolButton* PreviewControlsView::button(const QString& objectName) const
{
    return findChild<QToolButton*>(objectName);
}

void PreviewControlsView::refresh()
{
    const bool playing = state_.isPlaying();
    if (playing != playingShown_ || play_->toolTip().isEmpty()) {
        playingShown_ = playing;
        play_->setIcon(whiteIcon(playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill")));
        play_->setToolTip(playing ? QStringLiteral("Pause") : QStringLiteral("Play"));
        play_->setAccessibleName(playing ? QStringLiteral("Pause video") : QStringLiteral("Play video"));
    }
    const bool expanded = state_.expandedPreview();
    if (expanded != expandedShown_ || expand_->toolTip().isEmpty()) {
        expandedShown_ = expanded;
        expand_->setIcon(whiteIcon(expanded ? QStringLiteral("arrow.down.right.and.arrow.up.left")
                                            : QStringLiteral("arrow.up.left.and.arrow.down.right")));
        expand_->setToolTip(expanded ? QStringLiteral("Back to editor (Escape)")
                                     : QStringLiteral("Expand video inside this window"));
        expand_->setAccessibleName(expanded ? QStringLiteral("Restore editor panels")
                                            : QStringLiteral("Expand video preview"));
    }
    const double end = state_.scrubberEnd();
    const double shownTime = std::clamp(state_.time(), 0.0, end);
    if (!scrubber_->isSliderDown()) {
        const QSignalBlocker quiet(scrubber_);
        scrubber_->setValue(int(std::lround(shownTime / end * scrubberSteps)));
    }
    time_->setText(Timeline::label(state_.time()) + QStringLiteral(" / ") + Timeline::label(state_.project().duration));
    setEnabled(!state_.loading());
    fade(state_.playbackControlsShown());
}

void PreviewControlsView::fade(bool shown)
{
    if (shown == shown_)
        return;
    shown_ = shown;
    setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
    if (shown)
        show();
    animation_->stop();
    animation_->setStartValue(opacity_->opacity());
    animation_->setEndValue(shown ? 1.0 : 0.0);
    animation_->start();
}

void PreviewControlsView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(contentsRect()), 10, 10);
    p.fillPath(panel, QColor::fromRgbF(0, 0, 0, 0.78f));
}

void PreviewControlsView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    state_.controlsHoverChanged(true);
}

void PreviewControlsView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    state_.controlsHoverChanged(false);
}

#include "widgets/popover_panel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

PopoverPanel::PopoverPanel(QWidget* anchor, QWidget* content)
    : QFrame(anchor->window(), Qt::Tool | Qt::FramelessWindowHint), anchor_(anchor)
{
    // Takes the opener's tint and light or dark look, as windows otherwise do not.
    setAttribute(Qt::WA_WindowPropagation);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    if (content) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(content);
    }
    anchor->installEventFilter(this);
}

PopoverPanel::~PopoverPanel()
{
    qApp->removeEventFilter(this);
}

void PopoverPanel::popUp()
{
    if (isVisible())
        return;
    fit();
    place();
    show();
    raise();
    activateWindow();
    qApp->installEventFilter(this);
}

QVBoxLayout* PopoverPanel::titledColumn(QWidget* content, const QString& title)
{
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    auto* headline = new QLabel(title, content);
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    column->addWidget(headline);
    return column;
}

void PopoverPanel::fit()
{
    // A window's layout does not ask for the height its wrapped texts need at its width.
    QLayout* column = layout();
    if (!column) {
        adjustSize();
        return;
    }
    column->activate();
    const int w = std::clamp(sizeHint().width(), minimumWidth(), maximumWidth());
    const int h = column->hasHeightForWidth() ? column->totalHeightForWidth(w) : sizeHint().height();
    resize(w, h);
}

void PopoverPanel::place()
{
    if (!anchor_)
        return;
    const QPoint below = anchor_->mapToGlobal(QPoint(anchor_->width() / 2, anchor_->height() + 4));
    QRect frame(QPoint(below.x() - width() / 2, below.y()), size());
    // Kept on the anchor's screen: above the anchor when there is no room below.
    if (const QScreen* screen = anchor_->screen()) {
        const QRect room = screen->availableGeometry();
        frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())));
        if (frame.bottom() > room.bottom())
            frame.moveBottom(anchor_->mapToGlobal(QPoint(0, -4)).y());
        frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
    }
    move(frame.topLeft());
}

bool PopoverPanel::owns(const QWidget* widget) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}

bool PopoverPanel::event(QEvent* event)
{
    const bool handled = QFrame::event(event);
    // Content shown, hidden or rewrapped: the panel follows, still under its anchor.
    if (event->type() == QEvent::LayoutRequest && isVisible()) {
        fit();
        place();
    }
    return handled;
}

bool PopoverPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == anchor_ && event->type() == QEvent::Hide) {
        if (isVisible())
            hide();
        return false;
    }
    if (isVisible() && event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(watched);
        // A press on the anchor is the anchor's own business: it toggles the panel.
        if (!owns(widget) && !(anchor_ && (widget == anchor_ || anchor_->isAncestorOf(widget))))
            hide();
    }
    // Escape closes the panel wherever the keyboard focus is, except in a window the panel
    // opened, which Escape closes first.
    if (isVisible() && event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        const QWidget* window = static_cast<QWidget*>(watched)->window();
        if (window == this || !owns(window)) {
            hide();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void PopoverPanel::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    qApp->removeEventFilter(this);
    emit dismissed();
}

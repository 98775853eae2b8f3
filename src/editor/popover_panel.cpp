#include "editor/popover_panel.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

PopoverPanel::PopoverPanel(QWidget* content, QWidget* parent) : QFrame(parent, Qt::Popup), content_(content)
{
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->addWidget(content_);
    content_->installEventFilter(this);
}

void PopoverPanel::showBelow(QWidget* anchor)
{
    anchor_ = anchor;
    setAttribute(Qt::WA_NoMouseReplay, false);
    fit();
    QPoint at = anchor->mapToGlobal(QPoint(anchor->width() / 2 - width() / 2, anchor->height() + 4));
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() + 1 - width())));
        at.setY(std::clamp(at.y(), room.top(), std::max(room.top(), room.bottom() + 1 - height())));
    }
    move(at);
    show();
    content_->setFocus(Qt::PopupFocusReason);
}

void PopoverPanel::fit()
{
    // Wrapped texts need the height for the panel's width, which a window does not ask for.
    layout()->activate();
    const int w = sizeHint().width();
    const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : sizeHint().height();
    resize(w, h);
}

bool PopoverPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && event->type() == QEvent::LayoutRequest)
        fit();
    return QFrame::eventFilter(watched, event);
}

void PopoverPanel::mousePressEvent(QMouseEvent* event)
{
    // The press that closes the panel reaches the control under it, except the anchor, whose
    // toggle would open the panel again at once.
    if (!rect().contains(event->position().toPoint()) && anchor_ && anchor_->isVisible()) {
        const QRect anchorArea(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
        setAttribute(Qt::WA_NoMouseReplay, anchorArea.contains(event->globalPosition().toPoint()));
    }
    QFrame::mousePressEvent(event);
}

void PopoverPanel::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

void PopoverPanel::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    emit closed();
}

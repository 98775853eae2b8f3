#include "capture/region_selector_overlay.h"

#include "capture/region_selector_view.h"

#include <QScreen>
#include <QTimer>
#include <QWindow>

CaptureOverlay::CaptureOverlay(QScreen* screen, std::optional<double> ratio, QImage backdrop)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                           | Qt::NoDropShadowWindowHint)
{
    setWindowTitle(QStringLiteral("Kelvoran region selection"));
    const bool seeThrough = backdrop.isNull();
    if (seeThrough) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    setScreen(screen);
    setGeometry(screen->geometry());
    view_ = new RegionView(ratio, std::move(backdrop), this);
    view_->setGeometry(rect());
}

void CaptureOverlay::resizeEvent(QResizeEvent*)
{
    view_->setGeometry(rect());
}

void CaptureOverlay::showEvent(QShowEvent*)
{
    activateWindow();
    view_->setFocus(Qt::OtherFocusReason);
    grabKeyboardWhenMapped(50);
}

// X refuses a keyboard grab on a window that is not mapped yet, so it is tried again
// until the server has shown the window.
void CaptureOverlay::grabKeyboardWhenMapped(int attemptsLeft)
{
    if (!isVisible())
        return;
    view_->grabKeyboard();
    QWindow* window = windowHandle();
    if (window && window->setKeyboardGrabEnabled(true)) {
        hasKeyboard_ = true;
        return;
    }
    if (attemptsLeft > 0)
        QTimer::singleShot(20, this, [this, attemptsLeft] { grabKeyboardWhenMapped(attemptsLeft - 1); });
}

#include "capture/app_window.h"

#include <QGuiApplication>
#include <QVariant>
#include <QWindow>

namespace AppWindows {

AppWindow describe(const QWindow& window)
{
    const Qt::WindowType type = window.type();
    const Qt::WindowFlags flags = window.flags();
    const bool bypass = flags.testFlag(Qt::X11BypassWindowManagerHint);

    AppWindow w;
    w.windowID = window.handle() ? std::uint32_t(window.winId()) : 0;
    w.panel =
        type == Qt::Tool || type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Drawer;
    w.level = flags.testFlag(Qt::WindowStaysOnTopHint) || bypass || type == Qt::Popup || type == Qt::ToolTip ? 3 : 0;
    w.titled = !flags.testFlag(Qt::FramelessWindowHint) && !bypass && type != Qt::Popup && type != Qt::ToolTip
               && type != Qt::SplashScreen && type != Qt::Desktop;
    w.sheet = type == Qt::Sheet || (window.transientParent() && window.modality() == Qt::WindowModal);
    w.visible = window.isVisible();
    w.shareable = window.property(shareableProperty).toBool();
    return w;
}

QList<AppWindow> current()
{
    QList<AppWindow> result;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return result;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->handle()) // only windows that exist on the display have a number
            result.append(describe(*window));
    }
    return result;
}

} // namespace AppWindows

#include "capture/own_windows.h"

#include "capture/capture_visibility.h"
#include "capture/content_filter.h"

#include <QGuiApplication>

#include <algorithm>

void OwnWindows::hide(const Defaults& defaults)
{
    const bool including = CaptureVisibility::includesOwnWindows(CaptureVisibility::current(defaults));
    QList<QPointer<QWindow>> hidden;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        const AppWindow described = AppWindows::describe(*window);
        if (described.visible && !described.sheet && described.titled
            && !CaptureVisibility::isCapturable(described, including))
            hidden.append(window);
    }
    hidden_ = hidden;
    for (const QPointer<QWindow>& window : std::as_const(hidden_))
        window->hide();
}

void OwnWindows::restore()
{
    const QList<QPointer<QWindow>> windows = std::exchange(hidden_, {});
    for (const QPointer<QWindow>& window : windows) {
        if (!window)
            continue;
        window->show();
        window->raise();
    }
}

QList<QWindow*> OwnWindows::hidden() const
{
    QList<QWindow*> windows;
    for (const QPointer<QWindow>& window : hidden_) {
        if (window)
            windows.append(window);
    }
    return windows;
}

QList<std::uint32_t> OwnWindows::unmappedFor(const ContentFilter& filter, const QList<AppWindow>& windows)
{
    QList<std::uint32_t> result;
    if (filter.kind != ContentFilter::Kind::display)
        return result;
    for (const AppWindow& w : windows) {
        const bool excepted = std::any_of(filter.exceptedWindows.begin(), filter.exceptedWindows.end(),
                                          [&](const ShareableWindow& e) { return e.windowID == w.windowID; });
        if (w.visible && w.windowID && !w.shareable && !excepted)
            result.append(w.windowID);
    }
    return result;
}

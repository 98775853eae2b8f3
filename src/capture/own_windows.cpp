#include "capture/own_windows.h"

#include "capture/capture_visibility.h"
#include "capture/content_filter.h"

#include <QGuiApplication>

#include <algorithm>

void OwnWindows::hide(const Defaults& defaults)
{
    const bool including = CaptureVisibility::includesOwnWindows(CaptureVisibility::current(defaults));
    QList<Hidden> hidden;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        const AppWindow described = AppWindows::describe(*window);
        if (described.visible && !described.sheet && described.titled
            && !CaptureVisibility::isCapturable(described, including))
            hidden.append({window, window->position()});
    }
    hidden_ = hidden;
    for (const Hidden& entry : std::as_const(hidden_))
        entry.window->hide();
}

void OwnWindows::restore()
{
    const QList<Hidden> windows = std::exchange(hidden_, {});
    for (const Hidden& entry : windows) {
        if (!entry.window)
            continue;
        // Shown again without a position of its own, a window is placed afresh by the window
        // manager, away from where the user had put it.
        entry.window->setPosition(entry.position);
        entry.window->show();
        entry.window->raise();
    }
}

QList<QWindow*> OwnWindows::hidden() const
{
    QList<QWindow*> windows;
    for (const Hidden& entry : hidden_) {
        if (entry.window)
            windows.append(entry.window);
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

#include "platform/x11/x11_session.h"

QString needsX11SessionMessage()
{
    return QStringLiteral("Kelvoran needs an X11 session to capture the screen. Log in to an X11 session and try again.");
}

std::optional<QString> x11SessionProblem(const QProcessEnvironment& environment)
{
    // Under Wayland an X display may still be set (XWayland), but it only shows X clients:
    // grabs of the screen would come back black.
    const bool wayland = environment.value(QStringLiteral("XDG_SESSION_TYPE")) == QLatin1String("wayland")
                         || !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    if (wayland || environment.value(QStringLiteral("DISPLAY")).isEmpty())
        return needsX11SessionMessage();
    return std::nullopt;
}

#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

// Why screen capture cannot run in this session, as a sentence for the user; nothing when
// an X11 display is set and no Wayland compositor runs the session.
std::optional<QString> x11SessionProblem(const QProcessEnvironment& environment);

// The sentence for a session without a usable X11 display.
QString needsX11SessionMessage();

#pragma once

#include <QList>
#include <QRect>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

// What the display server offers for capture: its displays, the windows on screen and the
// applications those windows belong to. Coordinates are global pixels, top-left origin.

struct RunningApplication {
    qint64 processID = 0;
    QString bundleIdentifier; // the window class, shared by every copy of one program
    QString applicationName;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

struct ShareableWindow {
    std::uint32_t windowID = 0;
    QRectF frame;
    QString title;
    std::optional<RunningApplication> owningApplication;

    friend bool operator==(const ShareableWindow&, const ShareableWindow&) = default;
};

struct ShareableDisplay {
    std::uint32_t displayID = 0; // never 0: 0 marks a window source
    QString name;                // the output's name, as the screen of the same name
    QRect frame;                 // in global pixels

    int width() const { return frame.width(); }
    int height() const { return frame.height(); }

    friend bool operator==(const ShareableDisplay&, const ShareableDisplay&) = default;
};

struct ShareableContent {
    QList<ShareableWindow> windows; // front-most first
    QList<ShareableDisplay> displays;
    QList<RunningApplication> applications;
    std::uint32_t mainDisplayID = 0;
};

// One screen of the application as the window system shows it: the display it covers, its
// size in points and how many pixels make a point.
struct ScreenInfo {
    std::uint32_t displayID = 0;
    QSizeF size;
    double scale = 1.0;
};

#pragma once

#include <QColorSpace>
#include <QImage>
#include <QRectF>

#include <optional>

// How a capture is taken: the size of the frames, the pointer, the pace and the pixels.
struct StreamConfiguration {
    struct FrameInterval {
        qint64 value = 1;
        qint32 timescale = 30;
        double seconds() const { return double(value) / double(timescale); }
        friend bool operator==(const FrameInterval&, const FrameInterval&) = default;
    };

    int width = 1;
    int height = 1;
    bool capturesBestResolution = false;
    bool showsCursor = false;
    FrameInterval minimumFrameInterval;
    int queueDepth = 6;
    QImage::Format pixelFormat = QImage::Format_ARGB32_Premultiplied; // BGRA in memory
    QColorSpace::NamedColorSpace colorSpace = QColorSpace::SRgb;
    bool ignoresShadowsSingleWindow = true;
    std::optional<QRectF> sourceRect; // points, relative to the display
};

#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Pictures read back from a recorded video file.
class VideoFrames {
public:
    virtual ~VideoFrames() = default;

    // The picture shown at `seconds` into the file's first video track, scaled down to fit
    // `bounds` with its proportions kept (never scaled up). A null image when the file cannot
    // be read or has no picture there. Safe on a worker thread.
    virtual QImage frame(const QString& path, double seconds, QSize bounds) = 0;
};

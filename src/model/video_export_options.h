#pragma once

#include <QJsonObject>
#include <QSizeF>

class JsonReader;

// Export size and frame rate chosen in the export sheet.
struct VideoExportOptions {
    qint64 longEdge = 0;   // 0: the canvas as it is; 1280, 1920, 2560 or 3840: scale to that
    qint64 frameRate = 30; // 24, 25, 30 or 60

    // 24, 25 and 60 as they are; anything else is 30.
    static qint64 sanitizedFrameRate(qint64 frameRate);

    // The render size for a canvas: scaled so its longer side is `longEdge`, even sides.
    QSizeF outputSize(QSizeF canvas) const;

    QJsonObject toJson() const;
    static VideoExportOptions fromJson(const JsonReader& reader);

    bool operator==(const VideoExportOptions&) const = default;
};

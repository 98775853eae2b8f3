#include "platform/ffmpeg/ffmpeg_video_frames.h"

#include "model/kelv_error.h"
#include "model/recording_bounds.h"
#include "platform/ffmpeg/ffmpeg_media_input.h"
#include "platform/ffmpeg/ffmpeg_video_track_reader.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

QImage FfmpegVideoFrames::frame(const QString& path, double seconds, QSize bounds)
{
    if (bounds.isEmpty())
        return {};
    try {
        FfmpegVideoTrackReader reader(path);
        const QSize stored = reader.size();
        if (stored.isEmpty() || !RecordingBounds::fits(QSizeF(stored)))
            return {};
        const auto shown = reader.seek(seconds);
        if (!shown)
            return {};
        if (*shown < seconds)
            reader.next(); // at the end the last frame stays current
        // The bounds apply to the picture as it is shown, turned upright.
        const QTransform upright = FfmpegMediaInput::orientation(reader.rotation(), QSizeF(stored));
        const QSizeF shownSize = upright.mapRect(QRectF(QPointF(0, 0), QSizeF(stored))).size();
        const double scale = std::min({1.0, bounds.width() / shownSize.width(), bounds.height() / shownSize.height()});
        const QSize scaled(std::max(1, int(std::lround(stored.width() * scale))),
                           std::max(1, int(std::lround(stored.height() * scale))));
        QImage picture = reader.image(QRect(QPoint(0, 0), stored), scaled);
        if (picture.isNull() || upright.isIdentity())
            return picture;
        const QTransform turn = FfmpegMediaInput::orientation(reader.rotation(), QSizeF(scaled));
        return picture.transformed(turn, Qt::SmoothTransformation);
    } catch (const KelvError&) {
        return {};
    }
}

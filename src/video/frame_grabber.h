#pragma once

#include "video/composition.h"
#include "video/composition_renderer.h"

#include <QImage>
#include <QSize>

class MediaReaders;

// Pictures of a composition at exact times, drawn as the export draws them (the image
// generator with no time tolerance): each is the renderer's frame at that time, scaled down
// to fit the largest size asked for.
class FrameGrabber {
public:
    // `maximumSize` empty: the render size as it is.
    FrameGrabber(MediaReaders& readers, const VideoCompositionResult& result, QSize maximumSize = {});

    // The render size fitted into the largest size, proportions kept, never scaled up.
    QSize imageSize() const { return size_; }

    // The frame at output time `t` (ticks). Throws KelvError with a sentence when a track
    // cannot be read or the frame cannot be drawn.
    QImage image(qint64 t);

    // `size` fitted into `bounds` as above; at least one pixel a side.
    static QSize fitted(QSize size, QSize bounds);

private:
    CompositionRenderer renderer_;
    QSize size_;
};

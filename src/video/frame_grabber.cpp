#include "video/frame_grabber.h"

#include <algorithm>

QSize FrameGrabber::fitted(QSize size, QSize bounds)
{
    if (bounds.isEmpty() || (size.width() <= bounds.width() && size.height() <= bounds.height()))
        return size;
    const QSize scaled = size.scaled(bounds, Qt::KeepAspectRatio);
    return {std::max(1, scaled.width()), std::max(1, scaled.height())};
}

FrameGrabber::FrameGrabber(MediaReaders& readers, const VideoCompositionResult& result, QSize maximumSize)
    : renderer_(readers, result.asset, result.video), size_(fitted(result.video->renderSize.toSize(), maximumSize))
{
}

QImage FrameGrabber::image(qint64 t)
{
    QImage frame = renderer_.render(t);
    if (frame.size() == size_)
        return frame;
    return frame.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

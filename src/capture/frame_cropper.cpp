#include "capture/frame_cropper.h"

#include "model/kelv_error.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Buffers kept for reuse: the frames in flight between the cropper and the encoder.
constexpr size_t poolLimit = 12;

} // namespace

FrameCropper::FrameCropper(QRectF crop, QSizeF size)
    : crop_(crop), size_(size),
      pixels_(int(std::trunc(std::clamp(size.width(), 0.0, 1e5))), int(std::trunc(std::clamp(size.height(), 0.0, 1e5))))
{
    const QImage first = pixels_.isEmpty() ? QImage() : QImage(pixels_, QImage::Format_ARGB32_Premultiplied);
    if (first.isNull())
        throw KelvError(QStringLiteral("Could not prepare the recording crop."));
    pool_.push_back(first);
}

std::optional<QRectF> FrameCropper::sourceRect(const QRectF& crop, double width, double height)
{
    double x0 = crop.left() * width;
    double y0 = crop.top() * height;
    double x1 = x0 + crop.width() * width;
    double y1 = y0 + crop.height() * height;
    // Only an edge that reaches past the frame moves: a crop inside the frame stays as it is.
    if (x0 < 0 && x0 >= -edgeTolerance)
        x0 = 0;
    if (y0 < 0 && y0 >= -edgeTolerance)
        y0 = 0;
    if (x1 > width && x1 <= width + edgeTolerance)
        x1 = width;
    if (y1 > height && y1 <= height + edgeTolerance)
        y1 = height;
    const QRectF r(x0, y0, x1 - x0, y1 - y0);
    if (!(r.width() > 0) || !(r.height() > 0) || !(x0 >= 0 && y0 >= 0 && x1 <= width && y1 <= height))
        return std::nullopt;
    return r;
}

QImage* FrameCropper::buffer()
{
    for (QImage& image : pool_) {
        // Only the pool holds it: no sample uses it any more, and drawing will not copy it.
        if (image.isDetached())
            return &image;
    }
    QImage image(pixels_, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return nullptr;
    if (pool_.size() < poolLimit) {
        pool_.push_back(std::move(image));
        return &pool_.back();
    }
    spare_ = std::move(image);
    return &spare_;
}

MediaSample FrameCropper::crop(const MediaSample& sample)
{
    if (sample.image.isNull() || pool_.empty())
        throw KelvError(QStringLiteral("The screen returned an invalid frame."));
    const QImage& frame = sample.image;
    const std::optional<QRectF> source = sourceRect(crop_, frame.width(), frame.height());
    if (!source)
        throw KelvError(QStringLiteral("The recording crop is outside the captured frame."));
    QImage* target = buffer();
    if (!target)
        throw KelvError(QStringLiteral("Not enough memory to crop the recording."));
    {
        QPainter painter(target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, source->size() != QSizeF(pixels_));
        // The scale is size ÷ crop on each axis, independently.
        painter.drawImage(QRectF(0, 0, size_.width(), size_.height()), frame, *source);
    }
    QImage frameOut = *target;
    spare_ = QImage();
    return MediaSample::video(std::move(frameOut), sample.timing.presentationTime, sample.timing.duration);
}

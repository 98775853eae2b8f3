#pragma once

#include "platform/media_sample.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

// Cuts every screen frame of a cropped window recording down to the part the user kept and
// scales it to the recorded size. Frames are drawn into buffers of its own pool, which go
// back to the pool once the samples holding them are gone. Used on one thread at a time.
class FrameCropper {
public:
    // How far, in pixels, a crop may reach past the frame's edge and still be taken as
    // ending there: the crop's fractions and the frame's size are rounded separately.
    static constexpr double edgeTolerance = 1.0;

    // `crop` in fractions of the frame with a top-left origin; `size` in pixels. Throws
    // KelvError when no buffer of that size can be made.
    FrameCropper(QRectF crop, QSizeF size);

    const QRectF& cropRect() const { return crop_; }
    const QSizeF& size() const { return size_; }

    // A new frame of the output size with the sample's presentation time and duration and
    // no decode time. Throws KelvError.
    MediaSample crop(const MediaSample& sample);

    // The part of a W × H frame that `crop` keeps, in pixels with a top-left origin, fitted
    // to the frame where it reaches past an edge by no more than the tolerance. Nothing when
    // it is empty or lies outside.
    static std::optional<QRectF> sourceRect(const QRectF& crop, double width, double height);

private:
    QImage* buffer();

    const QRectF crop_;
    const QSizeF size_;
    const QSize pixels_;
    std::vector<QImage> pool_;
    QImage spare_; // a frame drawn outside the pool while all of the pool is in use
};

#pragma once

#include "platform/yuv_picture.h"

#include <QImage>
#include <QRect>
#include <QSize>

#include <optional>

// Decodes the first video track of one file, frame by frame. One thread at a time.
class VideoTrackReader {
public:
    virtual ~VideoTrackReader() = default;

    // The stored picture size (before the track's orientation is applied).
    virtual QSize size() const = 0;

    // Decodes the next frame; its time in seconds on the file's clock, or nothing at the end
    // of the track (also when the rest of the file cannot be decoded).
    virtual std::optional<double> next() = 0;

    // Makes the frame shown at `seconds` current: the last frame at or before that time, or
    // the first frame when the time lies before it. Decodes forward from the current frame
    // when that is on the way, else from the key frame before the time. Its time, or
    // nothing when the track has no frame at all.
    virtual std::optional<double> seek(double seconds) = 0;

    // Where the track stops showing, once the current frame is known to be the last one that
    // can be decoded (a seek past it found no other): its time plus its duration as the file
    // states it, or the gap since the frame before when it states none. Nothing otherwise.
    virtual std::optional<double> trackEnd() const = 0;

    // The current frame's `crop` (stored pixels, clipped to the picture) scaled to `size`,
    // as BGRA. A null image without a current frame or for an empty crop or size.
    virtual QImage image(const QRect& crop, QSize size) = 0;

    // The current frame whole and unconverted, when it is 8-bit 4:2:0 in a matrix that
    // YuvPicture names; a null picture otherwise, and then image() is the way to it.
    virtual YuvPicture picture() { return {}; }
};

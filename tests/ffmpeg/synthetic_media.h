#pragma once

#include "platform/media_sample.h"

#include <QColor>
#include <QImage>

// Made-up frames and tones to record.
namespace SyntheticMedia {

// A screen-like frame: lines of word-like runs on `background` that scroll, and a block that moves
// with `index`.
QImage screenFrame(int width, int height, int index, QColor background = QColor(236, 238, 242));
// A run of `frames` audio frames of a 440 Hz tone on the first two channels (the others
// silent), starting `offset` frames into the tone; silent before `toneStart` frames.
MediaSample tone(AudioFormat format, qint64 frames, qint64 offset, double time, qint64 toneStart = 0);

} // namespace SyntheticMedia

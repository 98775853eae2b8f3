#pragma once

#include "platform/device_capture.h"

#include <QByteArray>
#include <QImage>

#include <limits>
#include <optional>

// Turns camera and microphone samples into what a preview shows: a small picture at most
// every 0.15 s and a level from 0 to 1 at most every 0.08 s of the samples' own time. One
// measurer serves one queue; it never fails, unusable samples just give nothing.
class CaptureFeedback {
public:
    static constexpr double imageInterval = 0.15;
    static constexpr double levelInterval = 0.08;
    static constexpr int previewWidth = 320;
    static constexpr int levelByteLimit = 32768;

    std::optional<QImage> image(const VideoSample& sample);
    std::optional<double> level(const AudioSample& sample);

    // The loudest sample of `bytes` on the decibel scale: -60 dBFS or quieter is 0, full
    // scale is 1. Samples are `bitsPerChannel` wide and read as `formatFlags` say.
    static double peakLevel(const QByteArray& bytes, int bitsPerChannel, quint32 formatFlags);

private:
    double lastImage_ = -std::numeric_limits<double>::infinity();
    double lastLevel_ = -std::numeric_limits<double>::infinity();
};

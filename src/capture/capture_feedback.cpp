#include "capture/capture_feedback.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

std::optional<QImage> CaptureFeedback::image(const VideoSample& sample)
{
    const double t = sample.presentationTime;
    if (!(t - lastImage_ > imageInterval))
        return std::nullopt;
    if (sample.image.isNull())
        return std::nullopt;
    lastImage_ = t;
    const double k = std::min(double(previewWidth) / sample.image.width(), 1.0);
    if (k >= 1.0)
        return sample.image;
    const QSize size(std::max(1, int(std::lround(sample.image.width() * k))),
                     std::max(1, int(std::lround(sample.image.height() * k))));
    QImage scaled = sample.image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return std::nullopt;
    return scaled;
}

std::optional<double> CaptureFeedback::level(const AudioSample& sample)
{
    const double t = sample.presentationTime;
    if (!(t - lastLevel_ > levelInterval))
        return std::nullopt;
    if (!sample.format || sample.format->formatID != AudioStreamDescription::linearPCM || !sample.data)
        return std::nullopt;
    lastLevel_ = t;
    const QByteArray bytes = sample.data->left(levelByteLimit);
    return peakLevel(bytes, sample.format->bitsPerChannel, sample.format->formatFlags);
}

double CaptureFeedback::peakLevel(const QByteArray& bytes, int bitsPerChannel, quint32 formatFlags)
{
    using D = AudioStreamDescription;
    if (bitsPerChannel < 8 || bytes.size() < bitsPerChannel / 8)
        return 0;
    const qsizetype b = bitsPerChannel / 8;
    const bool isFloat = formatFlags & D::isFloat;
    const bool bigEndian = formatFlags & D::isBigEndian;
    const bool isSigned = formatFlags & D::isSignedInteger;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    double peak = 0;
    for (qsizetype at = 0; at + b <= bytes.size(); at += b) {
        // Up to eight bytes as one unsigned number; wider samples are skipped below anyway.
        quint64 bits = 0;
        for (qsizetype i = 0; i < std::min<qsizetype>(b, 8); ++i) {
            const unsigned char byte = data[at + (bigEndian ? i : b - 1 - i)];
            bits = (bits << 8) | byte;
        }
        double value;
        if (isFloat && b == 4)
            value = std::bit_cast<float>(quint32(bits));
        else if (isFloat && b == 8)
            value = std::bit_cast<double>(bits);
        else if (isSigned && bitsPerChannel < 40) {
            const int width = int(8 * b);
            const qint64 signedValue = qint64(bits << (64 - width)) >> (64 - width);
            value = double(signedValue) / double(quint64(1) << (width - 1));
        } else
            continue;
        if (std::isfinite(value))
            peak = std::max(peak, std::abs(value));
    }
    const double level = (20 * std::log10(std::max(peak, 0.001)) + 60) / 60;
    return std::clamp(level, 0.0, 1.0);
}

#include "synthetic_media.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace SyntheticMedia {

QImage screenFrame(int width, int height, int index, QColor background)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    // Lines of "words": dark runs of a glyph's height, scrolling up a pixel per frame.
    const int glyph = std::max(4, height / 60);
    const int line = glyph * 2;
    const QColor ink(40, 44, 52);
    for (int row = 0, y = line - index % line; y < height; y += line, ++row) {
        unsigned seed = unsigned(row + index / line) * 2654435761u;
        for (int x = glyph * 2; x < width - glyph * 8;) {
            seed = seed * 1103515245u + 12345u;
            const int word = glyph * int(2 + (seed >> 16) % 7);
            painter.fillRect(x, y, word, glyph, ink);
            x += word + glyph;
        }
    }
    painter.fillRect((index * 7) % std::max(1, width - 40), height / 3, 40, 40, QColor(30, 120, 220));
    return image;
}

MediaSample tone(AudioFormat format, qint64 frames, qint64 offset, double time, qint64 toneStart)
{
    QByteArray pcm(int(frames * format.bytesPerFrame()), Qt::Uninitialized);
    for (qint64 i = 0; i < frames; ++i) {
        const qint64 n = offset + i;
        const double value =
            n < toneStart ? 0.0 : 0.5 * std::sin(2 * std::numbers::pi * 440.0 * double(n) / format.sampleRate);
        for (int c = 0; c < format.channels; ++c) {
            const double v = c < 2 ? value : 0.0;
            char* at = pcm.data() + (i * format.channels + c) * (format.bytesPerFrame() / format.channels);
            switch (format.sampleType) {
            case AudioFormat::SampleType::float32: {
                const float f = float(v);
                memcpy(at, &f, 4);
                break;
            }
            case AudioFormat::SampleType::int16: {
                const qint16 s = qint16(std::lround(v * 32767));
                memcpy(at, &s, 2);
                break;
            }
            case AudioFormat::SampleType::int32: {
                const qint32 s = qint32(std::llround(v * 2147483647.0));
                memcpy(at, &s, 4);
                break;
            }
            }
        }
    }
    return MediaSample::audio(format, pcm, time);
}

} // namespace SyntheticMedia

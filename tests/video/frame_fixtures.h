#pragma once

#include "video/click_video_instruction.h"
#include "video/frame_compositor.h"

#include <QPainter>

#include <memory>

// Small pictures and instructions for drawing frames in tests.
namespace FrameFixtures {

inline constexpr qint32 screenTrack = 1;
inline constexpr qint32 cameraTrack = 2;

// A test card: red grows to the right, green downward, and a white grid every 20 pixels, so
// any shift, stretch or mirror shows.
inline QImage screenCard(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const bool grid = x % 20 == 0 || y % 20 == 0;
            line[x] = grid ? qRgb(240, 240, 240)
                           : qRgb(40 + 180 * x / size.width(), 40 + 180 * y / size.height(), 120);
        }
    }
    return image;
}

// A camera picture: a warm background with a dark disc left of centre.
inline QImage cameraCard(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(230, 150, 60));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 40, 30));
    painter.drawEllipse(QRectF(size.width() * 0.2, size.height() * 0.25, size.height() * 0.5, size.height() * 0.5));
    return image;
}

// A transform fitting a picture of `source` inside `target`, centred.
inline QTransform fit(QSizeF source, const QRectF& target)
{
    const double k = std::min(target.width() / source.width(), target.height() / source.height());
    const QSizeF placed = source * k;
    return QTransform(k, 0, 0, k, target.center().x() - placed.width() / 2, target.center().y() - placed.height() / 2);
}

inline VideoLayerInstruction layer(qint32 track, QTransform transform = {}, std::optional<QRectF> crop = {})
{
    return VideoLayerInstruction{track, transform, crop};
}

inline std::shared_ptr<ClickVideoInstruction> instruction(QList<VideoLayerInstruction> layers)
{
    CompositionInstruction base;
    base.timeRange = {0, 600 * compositionTimeScale};
    base.layers = std::move(layers);
    return std::make_shared<ClickVideoInstruction>(base, screenTrack, QList<RecordedClick>{}, ClickEffects(), 0,
                                                   QList<VideoCaption>{}, CaptionStyle(), QList<ZoomMarker>{},
                                                   QList<WalkthroughCue>{});
}

inline FrameRequest request(std::shared_ptr<const ClickVideoInstruction> instruction, double t, QSize size,
                            QHash<qint32, SourceFrame> sources)
{
    FrameRequest r;
    r.instruction = std::move(instruction);
    r.compositionTime = t;
    r.renderSize = size;
    r.sourceFrames = std::move(sources);
    return r;
}

// The largest difference of one channel between two pictures of one size; 256 for sizes
// that differ.
inline int maxDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 256;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            worst = std::max({worst, std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col])), std::abs(qAlpha(p[col]) - qAlpha(q[col]))});
    }
    return worst;
}

} // namespace FrameFixtures

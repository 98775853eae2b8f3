#include "timeline/timeline_lane_painter.h"

#include "model/capture_project.h"
#include "widgets/camera_layout_icon.h"
#include "widgets/palette_icon.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Fixed hues that read on light and dark palettes alike.
const QColor indigo(88, 86, 214);
const QColor teal(48, 176, 199);
const QColor green(52, 199, 89);
const QColor orange(255, 149, 0);
const QColor purple(175, 82, 222);

constexpr double symbolSpacing = 3;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

QFont pointFont(const QFont& base, double points)
{
    QFont font = base;
    font.setPointSizeF(points);
    return font;
}

QFont scaledFont(const QFont& base, double factor, bool bold = false)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

// A symbol tinted in the ink of its label. The pictures are kept for one ink, size and scale
// at a time, which is what one paint uses.
QPixmap symbolPixmap(const MarkerBlock& block, const QColor& ink, double height, qreal ratio)
{
    struct Cache {
        QRgb ink = 0;
        double height = 0;
        qreal ratio = 0;
        QHash<QString, QPixmap> pictures;
    };
    static Cache cache;
    if (cache.ink != ink.rgba() || cache.height != height || cache.ratio != ratio)
        cache = Cache{ink.rgba(), height, ratio, {}};
    static const QString layoutPrefix = QStringLiteral("layout:");
    const QString key = block.layout ? layoutPrefix + block.layout->rawValue() : block.symbol;
    if (const auto found = cache.pictures.constFind(key); found != cache.pictures.constEnd())
        return *found;
    QPixmap pixmap;
    if (block.layout) {
        const double width = height * CameraLayoutIcon::width / CameraLayoutIcon::height;
        pixmap = CameraLayoutIcon::icon(*block.layout, ink).pixmap(QSizeF(width, height).toSize(), ratio);
    } else if (!block.symbol.isEmpty()) {
        pixmap = PaletteIcon::icon(block.symbol).pixmap(QSizeF(height, height).toSize(), ratio);
        if (!pixmap.isNull()) {
            QPainter tint(&pixmap);
            tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
            tint.fillRect(QRectF(QPointF(), pixmap.deviceIndependentSize()), ink);
        }
    }
    cache.pictures.insert(key, pixmap);
    return pixmap;
}

// The symbol and the title on one line, centred in the frame; a title that does not fit is
// shortened with an ellipsis, and nothing is drawn outside the frame.
void drawLabel(QPainter& painter, const QRectF& frame, const MarkerBlock& block, const QFont& font, const QColor& ink)
{
    // Too narrow to show anything that reads; at zoom 1 most markers of a long recording are.
    constexpr double narrowest = 4;
    if (frame.width() < narrowest)
        return;
    const QFontMetricsF metrics(font);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1;
    const QPixmap symbol = symbolPixmap(block, ink, std::round(metrics.height() * 0.8), ratio);
    const double symbolWidth = symbol.isNull() ? 0 : symbol.deviceIndependentSize().width();
    QString title = block.title;
    title.replace(u'\n', u' ');
    const double roomForText = frame.width() - symbolWidth - (symbol.isNull() ? 0 : symbolSpacing);
    title = metrics.elidedText(title, Qt::ElideRight, std::max(roomForText, 0.0));
    // A title with no room left leaves the symbol alone, centred.
    const double spacing = symbol.isNull() || title.isEmpty() ? 0 : symbolSpacing;
    const double textWidth = title.isEmpty() ? 0 : metrics.horizontalAdvance(title);
    const double total = symbolWidth + spacing + textWidth;
    const double left = total > frame.width() ? frame.left() : frame.center().x() - total / 2;

    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    if (!symbol.isNull())
        painter.drawPixmap(QPointF(left, frame.center().y() - symbol.deviceIndependentSize().height() / 2), symbol);
    if (!title.isEmpty()) {
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRectF(left + symbolWidth + spacing, frame.top(), textWidth + 1, frame.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    }
    painter.restore();
}

// White text on a dark chip at the given corner of the lane.
void drawChip(QPainter& painter, const QRectF& lane, const QString& text, const QFont& font, double inset,
              bool verticallyCentred)
{
    const QFontMetricsF metrics(font);
    const QSizeF size(metrics.horizontalAdvance(text) + 2 * inset, metrics.height() + 2 * inset);
    const double top = verticallyCentred ? lane.center().y() - size.height() / 2 : lane.top();
    const QRectF chip(QPointF(lane.left(), top), size);
    painter.fillRect(chip, withAlpha(Qt::black, 0.65));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(chip.adjusted(inset, inset, -inset, -inset), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     text);
}

void paintVideoLane(QPainter& painter, const QRectF& rect, const QColor& color, const QList<QImage>& frames,
                    const QString& label, const LanePaintContext& context)
{
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect.intersected(context.exposed.adjusted(-1, 0, 1, 0)), withAlpha(color, 0.45));
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QList<QRectF> places = TimelineLanes::thumbnailFrames(frames.size(), rect.width(), rect.height());
    for (qsizetype i = 0; i < frames.size(); ++i) {
        const QRectF frame = places.at(i).translated(rect.topLeft());
        if (frame.left() > context.exposed.right() || frame.right() < context.exposed.left())
            continue;
        const QImage& picture = frames.at(i);
        painter.drawImage(frame, picture, TimelineLanes::aspectFillSource(picture.size(), frame.size()));
    }
    if (rect.left() < context.exposed.right())
        drawChip(painter, rect, label, scaledFont(context.font, 0.85, true), 4, false);
    painter.restore();
}

void paintAudioLane(QPainter& painter, const QRectF& rect, const AudioWaveformData& wave, double offset,
                    const QString& label, const LanePaintContext& context)
{
    painter.fillRect(rect.intersected(context.exposed.adjusted(-1, 0, 1, 0)), withAlpha(green, 0.14));
    for (const QRectF& bar :
         TimelineLanes::waveformBars(wave, offset, context.duration, context.width, rect.height())) {
        const QRectF placed = bar.translated(rect.topLeft());
        if (placed.right() >= context.exposed.left() && placed.left() <= context.exposed.right())
            painter.fillRect(placed, green);
    }
    if (rect.left() < context.exposed.right())
        drawChip(painter, rect, label, pointFont(context.font, 10), 3, true);
}

void paintBlocks(QPainter& painter, const QRectF& rect, const QList<MarkerBlock>& blocks, const QColor& fill,
                 double radius, const QFont& font, const LanePaintContext& context)
{
    const QColor ink = context.palette.color(QPalette::WindowText);
    for (const MarkerBlock& block : blocks) {
        const QRectF frame = block.rect.translated(rect.topLeft());
        if (frame.left() > context.exposed.right() || frame.right() < context.exposed.left())
            continue;
        if (radius > 0) {
            QPainterPath shape;
            shape.addRoundedRect(frame, radius, radius);
            painter.fillPath(shape, fill);
        } else {
            painter.fillRect(frame, fill);
        }
        drawLabel(painter, frame, block, font, ink);
    }
}

std::optional<double> offsetOf(const std::optional<MediaFile>& file)
{
    return file ? std::optional<double>(file->offset) : std::nullopt;
}

} // namespace

namespace TimelineLanePainter {

void paint(QPainter& painter, const LanePlace& place, const QRectF& rect, const QList<MarkerBlock>& blocks,
           const LanePaintContext& context)
{
    const QFont small = pointFont(context.font, 10);
    switch (place.lane) {
    case TimelineLane::screen:
        paintVideoLane(painter, rect, indigo, context.media.screenFrames, QStringLiteral("Screen"), context);
        break;
    case TimelineLane::camera:
        paintVideoLane(painter, rect, teal, context.media.cameraFrames, QStringLiteral("Camera"), context);
        break;
    case TimelineLane::microphone:
        paintAudioLane(painter, rect, context.media.microphoneWave,
                       offsetOf(context.project.microphone).value_or(0), QStringLiteral("Microphone"), context);
        break;
    case TimelineLane::systemAudio:
        paintAudioLane(painter, rect, context.media.systemWave, offsetOf(context.project.systemAudio).value_or(0),
                       QStringLiteral("Computer audio"), context);
        break;
    case TimelineLane::layout:
        paintBlocks(painter, rect, blocks, withAlpha(context.palette.color(QPalette::Highlight), 0.3), 0, small,
                    context);
        break;
    case TimelineLane::captions:
        painter.fillRect(rect.intersected(context.exposed.adjusted(-1, 0, 1, 0)), withAlpha(orange, 0.1));
        paintBlocks(painter, rect, blocks, withAlpha(orange, 0.35), 0, small, context);
        break;
    case TimelineLane::zoom:
        painter.fillRect(rect.intersected(context.exposed.adjusted(-1, 0, 1, 0)), withAlpha(purple, 0.1));
        paintBlocks(painter, rect, blocks, withAlpha(purple, 0.35), 0, small, context);
        break;
    case TimelineLane::walkthrough: {
        painter.save();
        painter.setClipRect(rect, Qt::IntersectClip);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath ground;
        ground.addRoundedRect(rect, 5, 5);
        painter.fillPath(ground, withAlpha(orange, 0.12));
        paintBlocks(painter, rect, blocks, withAlpha(orange, 0.45), 4, scaledFont(context.font, 0.8), context);
        painter.restore();
        break;
    }
    }
}

} // namespace TimelineLanePainter

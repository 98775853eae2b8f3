#pragma once

#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <optional>

struct VideoFraming;

// Where one video layer sits on the canvas. `transform` maps the track's stored pixels to
// canvas pixels (top-left origin); `crop` is the part of the stored picture that is shown,
// in stored pixels, with even edges unless the picture's own edge cuts it. The transform
// maps the crop exactly onto the part of the layer's rectangle that the picture covers.
struct LayerTransform {
    QTransform transform;
    QRectF crop;

    friend bool operator==(const LayerTransform& a, const LayerTransform& b)
    {
        return a.transform == b.transform && a.crop == b.crop;
    }
};

namespace VideoComposer {

// The placement of a track of stored size `naturalSize`, turned upright by `preferred`, in
// the canvas rectangle `target`, framed by `framing` (fit or fill, zoom 1…4, offsets −1…1;
// values that are not finite count as 1 and 0) and mirrored left to right inside its place
// when `mirror` holds. Nothing when the layer cannot be shown: an empty or non-finite size
// or rectangle, or an orientation that cannot be inverted.
std::optional<LayerTransform> layerTransform(const QTransform& preferred, bool mirror, const VideoFraming& framing,
                                             QSizeF naturalSize, const QRectF& target);

} // namespace VideoComposer

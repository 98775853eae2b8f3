#include "editor/editor_zoom.h"

#include <cmath>

namespace EditorZoom {

double zoomedIn(double zoom)
{
    const double next = zoom * step;
    return next < maximum ? next : maximum;
}

double zoomedOut(double zoom)
{
    const double next = zoom / step;
    return next > fit ? next : fit;
}

QString label(double zoom)
{
    if (zoom == fit)
        return QStringLiteral("Fit");
    return QStringLiteral("%1%").arg(static_cast<long long>(std::trunc(zoom * 100)));
}

} // namespace EditorZoom

#include "widgets/percent_label.h"

#include <cmath>

QString percentLabel(double fraction)
{
    const double percent = fraction * 100;
    if (!std::isfinite(percent) || std::abs(percent) > 1e6)
        return QStringLiteral("–%");
    return QStringLiteral("%1%").arg(static_cast<long long>(std::trunc(percent)));
}

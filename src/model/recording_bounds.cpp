#include "model/recording_bounds.h"

#include "model/capture_project.h"

namespace {

QString number(double value)
{
    return QString::number(value, 'g', 10);
}

QString pixels(QSizeF size)
{
    return QStringLiteral("%1 × %2 pixels").arg(number(size.width()), number(size.height()));
}

} // namespace

namespace RecordingBounds {

bool fits(QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    // Written so that NaN fails.
    return w >= 0 && h >= 0 && w <= largestSide && h <= largestSide && w * h <= double(largestPicture);
}

std::optional<QString> sizeProblem(QSizeF size)
{
    if (!(size.width() >= 0 && size.height() >= 0))
        return QStringLiteral("This recording’s size is invalid (%1).").arg(pixels(size));
    if (!fits(size))
        return QStringLiteral("This recording is too large to open (%1).").arg(pixels(size));
    return std::nullopt;
}

std::optional<QString> problem(const CaptureProject& project)
{
    if (std::optional<QString> size = sizeProblem(project.size()))
        return size;
    if (!(project.duration >= 0))
        return QStringLiteral("This recording’s length is invalid (%1 seconds).").arg(number(project.duration));
    if (project.duration > longest)
        return QStringLiteral("This recording is too long to open (%1 seconds).").arg(number(project.duration));
    return std::nullopt;
}

QString trackTooLarge(const QString& track, QSizeF size)
{
    return QStringLiteral("The %1 track is too large to open (%2).").arg(track, pixels(size));
}

} // namespace RecordingBounds

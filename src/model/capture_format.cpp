#include "model/capture_format.h"

#include "model/raw_value.h"

#include <QHashFunctions>

#include <cmath>

namespace {

// Rounds a side down to an even number of pixels, at least 2, as video encoders need.
double evenSide(double side)
{
    if (!std::isfinite(side))
        return 2;
    return std::max(2 * std::floor(side / 2), 2.0);
}

} // namespace

std::optional<CaptureFormat> CaptureFormat::fromRawValue(const QString& raw)
{
    return caseWithRawValue<CaptureFormat>(raw);
}

QList<CaptureFormat> CaptureFormat::allCases()
{
    return {free, portrait, landscape, square, social};
}

QString CaptureFormat::rawValue() const
{
    switch (value_) {
    case free: return QStringLiteral("free");
    case portrait: return QStringLiteral("portrait");
    case landscape: return QStringLiteral("landscape");
    case square: return QStringLiteral("square");
    case social: return QStringLiteral("social");
    }
    return {};
}

QString CaptureFormat::title() const
{
    switch (value_) {
    case free: return QStringLiteral("Freeform");
    case portrait: return QStringLiteral("9:16 \u2022 Vertical");
    case landscape: return QStringLiteral("16:9 \u2022 Wide");
    case square: return QStringLiteral("1:1 \u2022 Square");
    case social: return QStringLiteral("4:5 \u2022 Feed");
    }
    return {};
}

std::optional<double> CaptureFormat::aspectRatio() const
{
    switch (value_) {
    case free: return std::nullopt;
    case portrait: return 0.5625;
    case landscape: return 16.0 / 9.0;
    case square: return 1.0;
    case social: return 0.8;
    }
    return std::nullopt;
}

QSizeF CaptureFormat::canvasSize(QSizeF source) const
{
    switch (value_) {
    case free: return {evenSide(source.width()), evenSide(source.height())};
    case portrait: return {1080, 1920};
    case landscape: return {1920, evenSide(1920 / (16.0 / 9.0))};
    case square: return {1920, evenSide(1920 / 1.0)};
    case social: return {1536, 1920};
    }
    return {2, 2};
}

double CaptureFormat::defaultCameraSize() const
{
    return value_ == portrait || value_ == social ? 0.6 : 0.35;
}

size_t qHash(CaptureFormat format, size_t seed) noexcept
{
    return ::qHash(int(CaptureFormat::Value(format)), seed);
}

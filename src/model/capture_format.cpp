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

struct Row {
    CaptureFormat::Value value;
    const char* rawValue;
    const char* title;
    std::optional<double> ratio;
    QSizeF canvas; // empty: the source's own size
    double cameraSize;
};

// Every case once, in the order of the enumeration.
constexpr Row rows[] = {
    {CaptureFormat::free, "free", "Freeform", std::nullopt, {}, 0.35},
    {CaptureFormat::portrait, "portrait", "9:16 \u2022 Vertical", 0.5625, {1080, 1920}, 0.6},
    {CaptureFormat::landscape, "landscape", "16:9 \u2022 Wide", 16.0 / 9.0, {1920, 1080}, 0.35},
    {CaptureFormat::square, "square", "1:1 \u2022 Square", 1.0, {1920, 1920}, 0.35},
    {CaptureFormat::social, "social", "4:5 \u2022 Feed", 0.8, {1536, 1920}, 0.6},
};
static_assert(isCaseTable(rows));

} // namespace

std::optional<CaptureFormat> CaptureFormat::fromRawValue(const QString& raw)
{
    return caseWithRawValue<CaptureFormat>(raw);
}

QList<CaptureFormat> CaptureFormat::allCases()
{
    return casesOf<CaptureFormat>(rows);
}

QString CaptureFormat::rawValue() const
{
    return QString::fromLatin1(rows[value_].rawValue);
}

QString CaptureFormat::title() const
{
    return QString::fromUtf8(rows[value_].title);
}

std::optional<double> CaptureFormat::aspectRatio() const
{
    return rows[value_].ratio;
}

QSizeF CaptureFormat::canvasSize(QSizeF source) const
{
    const QSizeF fixed = rows[value_].canvas;
    return fixed.isEmpty() ? QSizeF(evenSide(source.width()), evenSide(source.height())) : fixed;
}

double CaptureFormat::defaultCameraSize() const
{
    return rows[value_].cameraSize;
}

size_t qHash(CaptureFormat format, size_t seed) noexcept
{
    return ::qHash(int(CaptureFormat::Value(format)), seed);
}

#include "model/camera_layout.h"

#include "model/raw_value.h"

#include <QHashFunctions>

namespace {

struct Row {
    CameraLayout::Value value;
    const char* rawValue;
    const char* title;
    const char* symbol;
};

// Every case once, in the order of the enumeration.
constexpr Row rows[] = {
    {CameraLayout::screen, "screen", "Screen", "display"},
    {CameraLayout::pip, "pip", "Picture in picture", "pip"},
    {CameraLayout::camera, "camera", "Camera", "person.crop.rectangle"},
    {CameraLayout::split, "split", "Split", "rectangle.split.2x1"},
    {CameraLayout::screenPip, "screenPip", "Screen in corner", "pip.swap"},
};
static_assert(isCaseTable(rows));

} // namespace

std::optional<CameraLayout> CameraLayout::fromRawValue(const QString& raw)
{
    return caseWithRawValue<CameraLayout>(raw);
}

QList<CameraLayout> CameraLayout::allCases()
{
    return casesOf<CameraLayout>(rows);
}

QString CameraLayout::rawValue() const
{
    return QString::fromLatin1(rows[value_].rawValue);
}

QString CameraLayout::title() const
{
    return QString::fromUtf8(rows[value_].title);
}

QString CameraLayout::symbolName() const
{
    return QString::fromLatin1(rows[value_].symbol);
}

size_t qHash(CameraLayout layout, size_t seed) noexcept
{
    return ::qHash(int(CameraLayout::Value(layout)), seed);
}

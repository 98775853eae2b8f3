#include "model/camera_layout.h"

#include "model/raw_value.h"

#include <QHashFunctions>

std::optional<CameraLayout> CameraLayout::fromRawValue(const QString& raw)
{
    return caseWithRawValue<CameraLayout>(raw);
}

QList<CameraLayout> CameraLayout::allCases()
{
    return {screen, pip, camera, split, screenPip};
}

QString CameraLayout::rawValue() const
{
    switch (value_) {
    case screen: return QStringLiteral("screen");
    case pip: return QStringLiteral("pip");
    case camera: return QStringLiteral("camera");
    case split: return QStringLiteral("split");
    case screenPip: return QStringLiteral("screenPip");
    }
    return {};
}

QString CameraLayout::title() const
{
    switch (value_) {
    case screen: return QStringLiteral("Screen");
    case pip: return QStringLiteral("Picture in picture");
    case camera: return QStringLiteral("Camera");
    case split: return QStringLiteral("Split");
    case screenPip: return QStringLiteral("Screen in corner");
    }
    return {};
}

QString CameraLayout::symbolName() const
{
    switch (value_) {
    case screen: return QStringLiteral("display");
    case pip: return QStringLiteral("pip");
    case camera: return QStringLiteral("person.crop.rectangle");
    case split: return QStringLiteral("rectangle.split.2x1");
    case screenPip: return QStringLiteral("pip.swap");
    }
    return {};
}

size_t qHash(CameraLayout layout, size_t seed) noexcept
{
    return ::qHash(int(CameraLayout::Value(layout)), seed);
}

#include "model/click_style.h"

#include "model/raw_value.h"

#include <QHashFunctions>

std::optional<ClickStyle> ClickStyle::fromRawValue(const QString& raw)
{
    return caseWithRawValue<ClickStyle>(raw);
}

QList<ClickStyle> ClickStyle::allCases()
{
    return {ripple, pulse, doubleRing};
}

QString ClickStyle::rawValue() const
{
    switch (value_) {
    case ripple: return QStringLiteral("ripple");
    case pulse: return QStringLiteral("pulse");
    case doubleRing: return QStringLiteral("doubleRing");
    }
    return {};
}

QString ClickStyle::title() const
{
    switch (value_) {
    case ripple: return QStringLiteral("Ripple");
    case pulse: return QStringLiteral("Pulse");
    case doubleRing: return QStringLiteral("Double ring");
    }
    return {};
}

size_t qHash(ClickStyle style, size_t seed) noexcept
{
    return ::qHash(int(ClickStyle::Value(style)), seed);
}

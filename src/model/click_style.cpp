#include "model/click_style.h"

#include "model/raw_value.h"

#include <QHashFunctions>

namespace {

struct Row {
    ClickStyle::Value value;
    const char* rawValue;
    const char* title;
};

// Every case once, in the order of the enumeration.
constexpr Row rows[] = {
    {ClickStyle::ripple, "ripple", "Ripple"},
    {ClickStyle::pulse, "pulse", "Pulse"},
    {ClickStyle::doubleRing, "doubleRing", "Double ring"},
};
static_assert(isCaseTable(rows));

} // namespace

std::optional<ClickStyle> ClickStyle::fromRawValue(const QString& raw)
{
    return caseWithRawValue<ClickStyle>(raw);
}

QList<ClickStyle> ClickStyle::allCases()
{
    return casesOf<ClickStyle>(rows);
}

QString ClickStyle::rawValue() const
{
    return QString::fromLatin1(rows[value_].rawValue);
}

QString ClickStyle::title() const
{
    return QString::fromUtf8(rows[value_].title);
}

size_t qHash(ClickStyle style, size_t seed) noexcept
{
    return ::qHash(int(ClickStyle::Value(style)), seed);
}

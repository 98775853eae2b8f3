#include "model/capture_target_kind.h"

#include "model/raw_value.h"

namespace {

struct Row {
    CaptureTargetKind::Value value;
    const char* rawValue;
};

// Every case once, in the order of the enumeration.
constexpr Row rows[] = {
    {CaptureTargetKind::region, "region"},
    {CaptureTargetKind::window, "window"},
    {CaptureTargetKind::display, "display"},
};
static_assert(isCaseTable(rows));

} // namespace

std::optional<CaptureTargetKind> CaptureTargetKind::fromRawValue(const QString& raw)
{
    return caseWithRawValue<CaptureTargetKind>(raw);
}

QList<CaptureTargetKind> CaptureTargetKind::allCases()
{
    return casesOf<CaptureTargetKind>(rows);
}

QString CaptureTargetKind::rawValue() const
{
    return QString::fromLatin1(rows[value_].rawValue);
}

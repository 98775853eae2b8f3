#include "model/capture_destination.h"

#include "model/raw_value.h"

namespace {

struct Row {
    CaptureDestination::Value value;
    const char* rawValue;
};

// Every case once, in the order of the enumeration.
constexpr Row rows[] = {
    {CaptureDestination::clipboard, "clipboard"},
    {CaptureDestination::editor, "editor"},
    {CaptureDestination::library, "library"},
};
static_assert(isCaseTable(rows));

} // namespace

std::optional<CaptureDestination> CaptureDestination::fromRawValue(const QString& raw)
{
    return caseWithRawValue<CaptureDestination>(raw);
}

QList<CaptureDestination> CaptureDestination::allCases()
{
    return casesOf<CaptureDestination>(rows);
}

CaptureDestination CaptureDestination::forName(const QString& name)
{
    return fromRawValue(name).value_or(library);
}

bool CaptureDestination::asksForCaptureFolder(const QString& name)
{
    return fromRawValue(name) == library;
}

QString CaptureDestination::rawValue() const
{
    return QString::fromLatin1(rows[value_].rawValue);
}

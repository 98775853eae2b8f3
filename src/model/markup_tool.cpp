#include "model/markup_tool.h"

#include "model/raw_value.h"

#include <QHashFunctions>

namespace {

struct Row {
    MarkupTool::Value value;
    const char* rawValue;
    const char* symbol;
};

// Every case once, in the order of the enumeration.
constexpr Row rows[] = {
    {MarkupTool::arrow, "arrow", "arrow.up.right"},
    {MarkupTool::rectangle, "rectangle", "rectangle"},
    {MarkupTool::ellipse, "ellipse", "circle"},
    {MarkupTool::pen, "pen", "pencil.tip"},
    {MarkupTool::highlight, "highlight", "highlighter"},
    {MarkupTool::text, "text", "textformat"},
    {MarkupTool::number, "number", "1.circle"},
    {MarkupTool::redact, "redact", "rectangle.fill"},
    {MarkupTool::blur, "blur", "drop.halffull"},
    {MarkupTool::magnify, "magnify", "plus.magnifyingglass"},
    {MarkupTool::simplify, "simplify", "rectangle.3.group"},
};
static_assert(isCaseTable(rows));

} // namespace

std::optional<MarkupTool> MarkupTool::fromRawValue(const QString& raw)
{
    return caseWithRawValue<MarkupTool>(raw);
}

QList<MarkupTool> MarkupTool::allCases()
{
    return casesOf<MarkupTool>(rows);
}

QString MarkupTool::rawValue() const
{
    return QString::fromLatin1(rows[value_].rawValue);
}

QString MarkupTool::title() const
{
    const QString raw = rawValue();
    return raw.left(1).toUpper() + raw.mid(1);
}

QString MarkupTool::symbolName() const
{
    return QString::fromLatin1(rows[value_].symbol);
}

size_t qHash(MarkupTool tool, size_t seed) noexcept
{
    return ::qHash(int(MarkupTool::Value(tool)), seed);
}

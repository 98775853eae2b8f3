#include "model/markup_tool.h"

#include "model/raw_value.h"

#include <QHashFunctions>

std::optional<MarkupTool> MarkupTool::fromRawValue(const QString& raw)
{
    return caseWithRawValue<MarkupTool>(raw);
}

QList<MarkupTool> MarkupTool::allCases()
{
    return {arrow, rectangle, ellipse, pen, highlight, text, number, redact, blur, magnify, simplify};
}

QString MarkupTool::rawValue() const
{
    switch (value_) {
    case arrow: return QStringLiteral("arrow");
    case rectangle: return QStringLiteral("rectangle");
    case ellipse: return QStringLiteral("ellipse");
    case pen: return QStringLiteral("pen");
    case highlight: return QStringLiteral("highlight");
    case text: return QStringLiteral("text");
    case number: return QStringLiteral("number");
    case redact: return QStringLiteral("redact");
    case blur: return QStringLiteral("blur");
    case magnify: return QStringLiteral("magnify");
    case simplify: return QStringLiteral("simplify");
    }
    return {};
}

QString MarkupTool::title() const
{
    const QString raw = rawValue();
    return raw.left(1).toUpper() + raw.mid(1);
}

QString MarkupTool::symbolName() const
{
    switch (value_) {
    case arrow: return QStringLiteral("arrow.up.right");
    case rectangle: return QStringLiteral("rectangle");
    case ellipse: return QStringLiteral("circle");
    case pen: return QStringLiteral("pencil.tip");
    case highlight: return QStringLiteral("highlighter");
    case text: return QStringLiteral("textformat");
    case number: return QStringLiteral("1.circle");
    case redact: return QStringLiteral("rectangle.fill");
    case blur: return QStringLiteral("drop.halffull");
    case magnify: return QStringLiteral("plus.magnifyingglass");
    case simplify: return QStringLiteral("rectangle.3.group");
    }
    return {};
}

size_t qHash(MarkupTool tool, size_t seed) noexcept
{
    return ::qHash(int(MarkupTool::Value(tool)), seed);
}

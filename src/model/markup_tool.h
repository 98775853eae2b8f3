#pragma once

#include <QList>
#include <QString>

#include <optional>

// The kind of a screenshot annotation. Stored by raw value.
class MarkupTool {
public:
    enum Value { arrow, rectangle, ellipse, pen, highlight, text, number, redact, blur, magnify, simplify };

    constexpr MarkupTool(Value value = arrow) noexcept : value_(value) {}
    constexpr operator Value() const noexcept { return value_; }

    // Exactly one of the raw values, case-sensitive; anything else is absent.
    static std::optional<MarkupTool> fromRawValue(const QString& raw);
    static QList<MarkupTool> allCases();

    QString rawValue() const;
    QString id() const { return rawValue(); }
    // The raw value with its first letter in upper case.
    QString title() const;
    // Name of the icon shown on the tool's button.
    QString symbolName() const;

private:
    Value value_;
};

size_t qHash(MarkupTool tool, size_t seed = 0) noexcept;

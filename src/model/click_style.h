#pragma once

#include <QList>
#include <QString>

#include <optional>

// The animation drawn on each click of a recording. Stored by raw value.
class ClickStyle {
public:
    enum Value { ripple, pulse, doubleRing };

    constexpr ClickStyle(Value value = ripple) noexcept : value_(value) {}
    constexpr operator Value() const noexcept { return value_; }

    // Exactly one of the raw values, case-sensitive; anything else is absent.
    static std::optional<ClickStyle> fromRawValue(const QString& raw);
    static QList<ClickStyle> allCases();

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;

private:
    Value value_;
};

size_t qHash(ClickStyle style, size_t seed = 0) noexcept;

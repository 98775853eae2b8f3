#pragma once

#include <QList>
#include <QString>

#include <optional>

// What a screenshot captures: a dragged region, one window or the whole main display.
// Stored by raw value in the "captureTarget" setting; an unknown value means a region.
class CaptureTargetKind {
public:
    enum Value { region, window, display };

    constexpr CaptureTargetKind(Value value = region) noexcept : value_(value) {}
    constexpr operator Value() const noexcept { return value_; }

    // Exactly one of the raw values, case-sensitive; anything else is absent.
    static std::optional<CaptureTargetKind> fromRawValue(const QString& raw);
    static QList<CaptureTargetKind> allCases();

    QString rawValue() const;
    QString id() const { return rawValue(); }

private:
    Value value_;
};

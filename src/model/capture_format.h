#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

// The output canvas of a recording: the recording's own size or a fixed social-video shape.
// Stored by raw value ("free", "portrait", ...).
class CaptureFormat {
public:
    enum Value { free, portrait, landscape, square, social };

    constexpr CaptureFormat(Value value = free) noexcept : value_(value) {}
    constexpr operator Value() const noexcept { return value_; }

    // Exactly one of the raw values, case-sensitive; anything else is absent.
    static std::optional<CaptureFormat> fromRawValue(const QString& raw);
    static QList<CaptureFormat> allCases();

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;
    // Width / height; absent for `free`, which follows the source.
    std::optional<double> aspectRatio() const;
    // The canvas in pixels; only `free` looks at the source size.
    QSizeF canvasSize(QSizeF source) const;
    // Width of the corner camera picture as a fraction of the canvas width.
    double defaultCameraSize() const;

private:
    Value value_;
};

size_t qHash(CaptureFormat format, size_t seed = 0) noexcept;

#pragma once

#include <QList>
#include <QString>

#include <optional>

// How the screen picture and the camera picture share the canvas. Stored by raw value.
class CameraLayout {
public:
    enum Value { screen, pip, camera, split, screenPip };

    constexpr CameraLayout(Value value = screen) noexcept : value_(value) {}
    constexpr operator Value() const noexcept { return value_; }

    // Exactly one of the raw values, case-sensitive; anything else is absent.
    static std::optional<CameraLayout> fromRawValue(const QString& raw);
    static QList<CameraLayout> allCases();

    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;
    // Name of the icon that pickers and menus show next to the title.
    QString symbolName() const;

private:
    Value value_;
};

size_t qHash(CameraLayout layout, size_t seed = 0) noexcept;

#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

class JsonReader;

// Font, fill, outline, shadow and tool-specific options of one annotation. Colours are six
// hexadecimal digits without "#". Absent optional values leave the choice to the renderer.
struct MarkupStyle {
    QString fontName = QStringLiteral("System"); // "System" means the system font
    bool bold = true;
    bool fill = false;
    QString fillColor = QStringLiteral("FFFFFF");
    bool outline = true;
    bool textOutline = false;
    QString outlineColor = QStringLiteral("20242D");
    bool shadow = false;
    std::optional<QString> simplifyKind; // "text", "graphic", "panel" or "background"
    std::optional<QString> magnifierBorderColor;
    std::optional<QString> markerShape; // "circle", "square", "diamond" or "bubble"
    std::optional<double> magnification;
    std::optional<QString> shadowColor;
    std::optional<double> shadowOpacity;
    std::optional<double> shadowBlur;    // fraction of the image width
    std::optional<double> shadowOffsetX; // fraction of the image width, positive to the right
    std::optional<double> shadowOffsetY; // fraction of the image width, positive downward

    QJsonObject toJson() const;
    static MarkupStyle fromJson(const JsonReader& reader);

    bool operator==(const MarkupStyle&) const = default;
};

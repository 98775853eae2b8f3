#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class JsonReader;

// The watermark of a screenshot: a text or a logo in one of nine places. Values are stored as
// set; `rect` clamps what it uses, the renderer clamps `opacity`.
struct CaptureBranding {
    bool enabled = false;
    bool usesLogo = false; // true: the logo; false: the text
    QString text = QStringLiteral("Your brand");
    std::optional<QByteArray> logoPNG;
    qint64 position = 8;                      // 3 x 3 grid row by row from the top left: 0 top left ... 8 bottom right
    double width = 0.2;                       // widest extent, fraction of the image width
    double opacity = 0.8;                     // 0 invisible ... 1 opaque
    double margin = 0.03;                     // fraction of the image's shorter side
    QString color = QStringLiteral("FFFFFF"); // text colour, RRGGBB

    // Where a graphic of natural size `logoSize` is drawn in `image` (y growing downward);
    // the zero rectangle when either is empty.
    QRectF rect(const QRectF& image, const QSizeF& logoSize) const;

    QJsonObject toJson() const;
    static CaptureBranding fromJson(const JsonReader& reader);

    bool operator==(const CaptureBranding&) const = default;
};

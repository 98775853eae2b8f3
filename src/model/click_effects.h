#pragma once

#include "model/click_style.h"

#include <QJsonObject>
#include <QString>

class JsonReader;

// How clicks are highlighted in a recording's preview and export.
struct ClickEffects {
    bool enabled = false;
    ClickStyle style = ClickStyle::ripple;
    QString color = QStringLiteral("6545EE"); // RRGGBB
    double size = 1.0;                        // size factor

    QJsonObject toJson() const;
    static ClickEffects fromJson(const JsonReader& reader);

    bool operator==(const ClickEffects&) const = default;
};

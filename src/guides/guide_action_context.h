#pragma once

#include <QPointF>
#include <QString>

// What one recorded guide action carries: the kind of action, the control's label, the text a
// field shows after typing, whether the control is protected, text recognized beside a click,
// and where it happened in the captured area. Never the keys that were pressed.
struct GuideActionContext {
    // Longest texts kept, in user-perceived characters.
    static constexpr qsizetype labelLimit = 120;
    static constexpr qsizetype valueLimit = 240;
    static constexpr qsizetype nearbyTextLimit = 120;

    QString kind = QStringLiteral("click"); // "click", "typing" or "manual"
    QString label;
    QString visibleValue;
    bool secure = false;
    QString nearbyText;
    QPointF point{0.5, 0.5}; // normalized to the capture area, top-left origin

    // The same context with `text` as its nearby text, cut to its limit.
    GuideActionContext withNearbyText(const QString& text) const;

    // The evidence handed to the language model; protected and private text stays out.
    QString prompt() const;
    // The instruction written without the model.
    QString fallbackInstruction() const;

    bool operator==(const GuideActionContext&) const = default;
};

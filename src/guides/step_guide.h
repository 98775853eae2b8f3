#pragma once

#include "guides/guide_marker_style.h"
#include "guides/guide_step.h"
#include "model/timestamp.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class JsonReader;

// A step guide: a title, numbered steps (a step's number is its position plus one) and
// optional branding. Stored as one JSON object in a .kelvguide file.
struct StepGuide {
    QString title = QStringLiteral("Untitled guide");
    QList<GuideStep> steps;
    std::optional<GuideMarkerStyle> marker; // absent: GuideMarkerStyle()
    std::optional<Timestamp> createdAt;
    std::optional<QString> author;
    std::optional<QString> brandName;
    std::optional<QString> introduction;
    std::optional<QByteArray> logoPNG;
    std::optional<bool> showDate; // absent counts as true

    // The pointer style every consumer draws with.
    GuideMarkerStyle markerStyle() const { return marker.value_or(GuideMarkerStyle()); }
    // Whether exports show the creation date: only an explicit false hides it.
    bool showsDate() const { return showDate.value_or(true); }

    // The title made safe as a file name: the base name of every export.
    QString fileName() const { return sanitizedFileName(title); }
    static QString sanitizedFileName(const QString& title);

    // The guide as Markdown: the title, then each step's heading, instruction and picture
    // link (step-1.png …). Branding and the introduction are not part of it.
    QString markdown() const;
    // Escapes what Markdown would read as markup or HTML, and turns line ends into spaces.
    static QString markdownEscaped(const QString& text);

    // Swaps the first step with `id` and the one `offset` places away; nothing when either
    // does not exist.
    void moveStep(const QUuid& id, int offset);

    QJsonObject toJson() const;
    static StepGuide fromJson(const JsonReader& reader);

    bool operator==(const StepGuide&) const = default;
};
